/*
 * Reads from a descriptor, retrying interrupted calls so EINTR never reaches the caller.
 */
#include "app/console_input.h"

#include <cerrno>
#include <unistd.h>

namespace harbor {

ssize_t ReadInput(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace harbor
