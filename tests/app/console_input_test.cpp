// The console's input read: a signal that interrupts it is no end of input.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/console_input.h"

namespace harbor {
namespace {

extern "C" void Noted(int) {}

TEST(ConsoleInput, ASignalWhileWaitingIsNoEndOfInput) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // A handler without SA_RESTART, as a program that handles a signal has
    // one: the waiting read is interrupted.
    struct sigaction noted {}, before {};
    noted.sa_handler = Noted;
    sigemptyset(&noted.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &noted, &before), 0);
    const pthread_t reader = ::pthread_self();
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::pthread_kill(reader, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(::write(fds[1], "line\n", 5), 5);
    });
    char buffer[16];
    const ssize_t n = ReadInput(fds[0], buffer, sizeof buffer);
    other.join();
    ::sigaction(SIGUSR1, &before, nullptr);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(std::string(buffer, 5), "line\n");

    ::close(fds[1]);
    EXPECT_EQ(ReadInput(fds[0], buffer, sizeof buffer), 0) << "the real end is still the end";
    ::close(fds[0]);
}

}  // namespace
}  // namespace harbor
