// The serial port adapter on a pseudo-terminal pair made by socat.
#include <QCoreApplication>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/qt_serial_port.h"
#include "support/frames.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// Each test gets its own socat process joining two pseudo-terminals, so bytes written to one end
// come out of the other. The adapter under test opens a, and b plays the far device. SetUp forks
// the process, and whoever ends it, TearDown or the test, must also reap it.
class PtyPair : public testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v socat >/dev/null") != 0) GTEST_SKIP() << "socat is not installed";
        dir = test::FreshFolder("pty");
        a = dir + "/ttyA";
        b = dir + "/ttyB";
        pid = fork();
        if (pid == 0) {
            std::string left = "pty,raw,echo=0,link=" + a, right = "pty,raw,echo=0,link=" + b;
            execlp("socat", "socat", left.c_str(), right.c_str(), static_cast<char*>(nullptr));
            // Reached only if execlp failed. _exit ends the child without running the exit
            // handlers it inherited from the test program.
            _exit(127);
        }
        // socat makes the links some time after the fork, so this polls for both, at most 200
        // times 10 ms, or 2 s.
        for (int i = 0; i < 200 && !(std::filesystem::exists(a) && std::filesystem::exists(b)); ++i) usleep(10000);
        ASSERT_TRUE(std::filesystem::exists(b));
    }
    void TearDown() override {
        // pid is still -1 after a skip, and again when a test has reaped socat itself. Without the
        // guard kill(-1, SIGTERM) would signal every process this user may signal.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string dir, a, b;
    pid_t pid = -1;
};

TEST_F(PtyPair, OpensReadsAndWritesWholeBytes) {
    QtSerialPort port;
    port.setDevice(a);
    port.setSettings("9600,N,8,1");
    port.setHandshaking(Handshake::None);
    port.setReceiveThreshold(1);
    int events = 0;
    port.onReceive = [&] { ++events; };
    ASSERT_EQ(port.open(), std::nullopt);
    ASSERT_TRUE(port.isOpen());

    int far = ::open(b.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(far, 0);
    // The text contains C0 and DB, the KISS frame end and escape bytes, so the frame on the wire
    // carries escape sequences.
    Bytes kiss = test::Kiss(test::UiFrame("CQ", "TEST", "x\xC0\xDB"));
    ASSERT_EQ(::write(far, kiss.data(), kiss.size()), static_cast<ssize_t>(kiss.size()));
    // qWait lets Qt handle events while it waits, where a plain sleep would hold up event-driven
    // reception.
    for (int i = 0; i < 200 && port.inBufferCount() < static_cast<int>(kiss.size()); ++i) QTest::qWait(10);
    EXPECT_GE(events, 1);
    EXPECT_EQ(port.read(), kiss);
    EXPECT_EQ(port.inBufferCount(), 0);

    // Values that text handling would damage: a zero ends a C string, and 0D may be translated by
    // a terminal that is not raw.
    Bytes out{0xC0, 0x00, 0x41, 0xFF, 0x0D, 0xC0};
    port.write(out);
    Bytes got(out.size());
    std::size_t have = 0;
    for (int i = 0; i < 200 && have < out.size(); ++i) {
        QTest::qWait(5);
        ssize_t n = ::read(far, got.data() + have, out.size() - have);
        if (n > 0) have += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(got, out);
    ::close(far);
    port.close();
    EXPECT_FALSE(port.isOpen());
}

TEST_F(PtyPair, UnusableSettingsOrAbsentPortFailToOpen) {
    QtSerialPort port;
    port.setDevice(a);
    // The device exists and is free, so each refusal comes from the settings.
    for (auto settings : {"fast,N,8,1", "9600,E,7,1", "", "9600"}) {
        port.setSettings(settings);
        EXPECT_NE(port.open(), std::nullopt) << settings;
        EXPECT_FALSE(port.isOpen());
    }
    port.setDevice(dir + "/absent");
    port.setSettings("1200,N,8,1");
    EXPECT_NE(port.open(), std::nullopt);
}

TEST_F(PtyPair, AHungUpPortIsReportedLost) {
    QtSerialPort port;
    port.setDevice(a);
    port.setSettings("9600,N,8,1");
    port.setReceiveThreshold(1);
    std::string lost;
    port.onLost = [&](const std::string& reason) { lost = reason; };
    ASSERT_EQ(port.open(), std::nullopt);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    // Keeps TearDown from signalling a process number the system may have reused.
    pid = -1;
    for (int i = 0; i < 300 && lost.empty(); ++i) QTest::qWait(10);
    EXPECT_EQ(lost, "the device is gone (unplugged or hung up)");
}

TEST_F(PtyPair, APortAnotherProgramHoldsIsNotAvailable) {
    QtSerialPort port;
    port.setDevice(a);
    EXPECT_TRUE(port.isAvailable());
    EXPECT_FALSE(port.isOpen());
    // The other program: a child process that holds the port the way a
    // terminal program does.
    pid_t holder = fork();
    if (holder == 0) {
        QtSerialPort other;
        other.setDevice(a);
        other.setSettings("9600,N,8,1");
        // open() returns an error when it fails, so a value here means the child never got the
        // port.
        if (other.open()) _exit(1);
        sleep(5);
        _exit(0);
    }
    QTest::qWait(500);
    EXPECT_FALSE(port.isAvailable());
    kill(holder, SIGTERM);
    waitpid(holder, nullptr, 0);
    QTest::qWait(100);
    EXPECT_TRUE(port.isAvailable());
    port.setDevice(dir + "/absent");
    EXPECT_FALSE(port.isAvailable());
}

TEST(SerialDevice, ComNumbersNameTheClassicDevices) {
    EXPECT_EQ(SerialDeviceForPort(1), "/dev/ttyS0");
    EXPECT_EQ(SerialDeviceForPort(4), "/dev/ttyS3");
}

}  // namespace
}  // namespace harbor

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
