// The bytes of `densest`'s input: everything a descriptor gives, refused
// when the file changed while it was read, and inflated when it is gzip
// data.
#pragma once

#include <functional>
#include <string>

// Reads everything from `fd`. For a regular file the size and modification
// time are compared before and after: bytes read while another process
// wrote or truncated the file may be a graph that never existed as a file
// (a record cut inside an id), so a change raises std::runtime_error("the
// file changed while it was read"). `after_read` runs between the last read
// and the second look at the file; tests change the file there.
std::string read_everything(int fd, const std::function<void()>& after_read = {});

// Whether `data` starts with the two gzip magic bytes.
bool has_gzip_magic(const std::string& data);

// Inflates every gzip member in turn (as gzip -d does with concatenated
// files); zero bytes after the last member are padding and ignored.
// Corrupt, truncated or trailing data raises std::runtime_error.
std::string gunzip(const std::string& packed);
