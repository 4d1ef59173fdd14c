// Standard descriptors held open on /dev/null.
#include "standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool hold_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int flags = fd == STDOUT_FILENO ? O_RDONLY : O_WRONLY;
        // The lowest free number is taken, and every lower one is open.
        const int opened = ::open("/dev/null", flags | O_NOCTTY);
        if (opened != fd) {
            if (opened >= 0) ::close(opened);
            return false;
        }
    }
    return true;
}
