// Writing a result file so that the file it replaces is never lost: the
// text goes to a temporary file beside the target (NAME.partial-XXXXXX),
// which is flushed, synced and renamed over the target only once it is
// complete. Until then the old file stays as it was; on any failure the
// temporary file is removed. A target that exists and is not a regular
// file (a device such as /dev/null or /dev/full, a pipe) is written
// directly, since it cannot be replaced.
//
// Only a file the caller may write is replaced, and its replacement keeps
// its owner, group and permissions. A file that could be written but not
// replaced so (no temporary file can be made in its folder, or its owner
// or group cannot be given to the new file) is refused with the reason.
#pragma once

#include <cstdio>
#include <string>

struct output_file {
    std::string target;     // the path the user gave
    std::string temporary;  // empty when writing to the target directly
    std::FILE* stream = nullptr;
    // The stream is standard output: flushed, never closed or replaced.
    bool standard_output = false;

    output_file() = default;
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    // Removes the temporary file unless it was committed.
    ~output_file();
};

// Creates the temporary file (or opens a non-regular target). Throws
// std::runtime_error("cannot write TARGET: reason") when that fails.
void open_output(output_file& file, const std::string& target);

// Writes to standard output instead; `what` names it in messages ("the
// trace to standard output").
void open_standard_output(output_file& file, const std::string& what);

// Hands what is written so far to the file, for a text written as the run
// goes (the trace): a run killed outright still leaves it, and a write
// that fails (a full disk) ends the run at once. Throws as open_output,
// with the reason the system gave.
void flush_output(output_file& file);

// Flushes, syncs and closes the file. Throws std::runtime_error("cannot
// write TARGET: reason") when any step fails; the temporary file is then
// removed (by the destructor) and the target left as it was.
void finish_output(output_file& file);

// Renames a finished temporary file over its target; throws as above.
void replace_target(output_file& file);

// Whether two paths name the same file: the same device and inode for files
// that exist (so a symbolic link, "./name" or a hard link is recognised);
// for a path that does not exist yet, the same folder and the same name.
bool same_file(const std::string& a, const std::string& b);

// Whether `path` names the file open as `fd` (for an input on standard
// input that is a redirected file).
bool names_open_file(const std::string& path, int fd);
