// Reading the console's standard input.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace harbor {

// read(2), again when a signal interrupted it: a handled signal is no end of
// input. 0 at the end; below 0 for an error (errno says which; EAGAIN means
// nothing to read now).
ssize_t ReadInput(int fd, char* buffer, std::size_t size);

}  // namespace harbor
