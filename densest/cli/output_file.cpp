// Temporary file, sync and rename; file identity by device and inode.
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void cannot_write(const std::string& target, int error) {
    throw std::runtime_error("cannot write " + target + ": " + std::strerror(error));
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the text really goes: an existing target reached through symbolic
// links is replaced where it lies, so the link keeps pointing at it.
std::string resolved_target(const std::string& target) {
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved) != nullptr) return resolved;
    return target;
}

mode_t creation_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

[[noreturn]] void cannot_write(const std::string& target, const std::string& reason) {
    throw std::runtime_error("cannot write " + target + ": " + reason);
}

// The new file gets the owner and group of the one it replaces, where the
// caller may give them (root always; another user only a group of theirs).
void keep_owner(int fd, const std::string& target, const struct stat& replaced) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) cannot_write(target, errno);
    if (made.st_uid == replaced.st_uid && made.st_gid == replaced.st_gid) return;
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) == 0) return;
    cannot_write(target, made.st_uid != replaced.st_uid
                             ? "it belongs to another user, and a file put in its place could not keep its owner"
                             : "its group is not one of yours, and a file put in its place could not keep it");
}

}  // namespace

output_file::~output_file() {
    if (stream != nullptr && !standard_output) std::fclose(stream);
    if (!temporary.empty()) ::unlink(temporary.c_str());
}

void open_standard_output(output_file& file, const std::string& what) {
    file.target = what;
    file.stream = stdout;
    file.standard_output = true;
}

void open_output(output_file& file, const std::string& target) {
    file.target = target;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) cannot_write(target, EISDIR);
        file.stream = std::fopen(target.c_str(), "w");
        if (file.stream == nullptr) cannot_write(target, errno);
        return;
    }
    // As `>` would refuse it: the rename needs only the folder's permission.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) cannot_write(target, errno);
    const std::string real = resolved_target(target);
    const std::string folder = folder_of(real);
    std::string pattern = folder + "/" + name_of(real) + ".partial-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        const int error = errno;
        if (!exists) cannot_write(target, error);
        cannot_write(target, "no temporary file can be made in " + folder + " (" + std::strerror(error) +
                                 "), and the file is replaced only once the new one is complete");
    }
    file.temporary = pattern;
    if (exists) {
        try {
            keep_owner(fd, target, info);
        } catch (...) {
            ::close(fd);
            throw;
        }
    }
    // The finished file gets the mode the replaced one had, or what a new
    // file would get under the umask (after the owner: fchown may clear
    // the set-id bits).
    ::fchmod(fd, exists ? (info.st_mode & 07777) : creation_mode());
    file.stream = ::fdopen(fd, "w");
    if (file.stream == nullptr) {
        const int error = errno;
        ::close(fd);
        cannot_write(target, error);
    }
}

void flush_output(output_file& file) {
    errno = 0;
    if (std::fflush(file.stream) != 0 || std::ferror(file.stream) != 0)
        cannot_write(file.target, errno != 0 ? errno : EIO);
}

void finish_output(output_file& file) {
    if (file.standard_output) {
        flush_output(file);
        file.stream = nullptr;
        return;
    }
    std::FILE* stream = file.stream;
    file.stream = nullptr;
    int error = 0;
    errno = 0;
    if (std::fflush(stream) != 0 || std::ferror(stream) != 0) error = errno != 0 ? errno : EIO;
    if (error == 0 && !file.temporary.empty() && ::fsync(::fileno(stream)) != 0) error = errno;
    if (std::fclose(stream) != 0 && error == 0) error = errno;
    if (error != 0) cannot_write(file.target, error);
}

void replace_target(output_file& file) {
    if (file.temporary.empty()) return;
    if (::rename(file.temporary.c_str(), resolved_target(file.target).c_str()) != 0)
        cannot_write(file.target, errno);
    file.temporary.clear();
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    const bool a_exists = ::stat(a.c_str(), &first) == 0;
    const bool b_exists = ::stat(b.c_str(), &second) == 0;
    if (a_exists && b_exists) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (a_exists || b_exists) return false;
    // Neither exists yet: the same name in the same folder.
    if (name_of(a) != name_of(b)) return false;
    return same_file(folder_of(a), folder_of(b)) && ::stat(folder_of(a).c_str(), &first) == 0;
}

bool names_open_file(const std::string& path, int fd) {
    struct stat named {};
    struct stat open_file {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open_file) == 0 && S_ISREG(open_file.st_mode) &&
           named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}
