// Arbitrary bytes as the contents of every settings file, then everything
// that reads them: the window's load, the file set-up screen's load and
// "Return to Terminal", the serial link's files, the sound-modem status,
// "Restart Program" and the store values, the TNC ports' sections among them
// (each port opened, listed and closed).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/text.h"
#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "setup/port_settings.h"
#include "setup/serial_settings.h"
#include "setup/settings_files.h"
#include "setup/store_settings.h"
#include "station/screens/file_setup.h"
#include "station/screens/restart.h"
#include "station/screens/sound_modem.h"
#include "station/station.h"
#include "station/screens/terminal_window.h"
#include "station/transport/port_control.h"

namespace {

using namespace harbor;

const std::string& Home() {
    // Never destroyed: the clean-up at exit still needs it.
    static const std::string& home = *new std::string([] {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/settings-fuzz-XXXXXX";
        std::string dir = mkdtemp(pattern);
        // atexit takes a plain function pointer, so the lambda captures nothing and asks Home()
        // for the path, which is set by the time the program exits.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(Home(), ec);
        });
        return dir + "/term";
    }());
    return home;
}

constexpr std::string_view kFiles[] = {"CallSign.txt",       "stationc.txt",        "Terminal",
                                       "SENDterminal.DAT",   "PortNumber.txt",      "BaudNumber.txt",
                                       "HandshakeNumber.txt", "SerialMode.txt",     "soundmodempacket.DAT",
                                       "Terminalprogram.DAT", "buttonstates.dat"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::filesystem::create_directories(Home());
    // Each file gets its own slice, so files differ from one another.
    for (std::size_t i = 0; i < std::size(kFiles); ++i) {
        const std::size_t from = size * i / std::size(kFiles);
        std::ofstream(SettingsFilePath(Home(), kFiles[i]), std::ios::binary) << bytes.substr(from);
    }

    NativeFileSystem fs;
    MemoryPlatform mp(fs);
    for (auto key : {"FontSize", "BackColor", "TextColor", "ReceiveColor", "TransmitColor"})
        mp.store.save(kStoreApp, "TerminalColors", key, bytes.substr(0, 40));
    mp.store.save(kStoreApp, "PersonalMailbox", "Enabled", bytes.substr(0, 8));
    mp.store.save(kStoreApp, "KissTcp", "Host", bytes.substr(0, 64));
    mp.store.save(kStoreApp, "KissTcp", "Port", bytes.substr(size / 2, 12));
    mp.store.save(kStoreApp, "Agw", "Host", bytes.substr(size / 3, 64));
    mp.store.save(kStoreApp, "Agw", "Port", bytes.substr(size / 4, 12));
    mp.store.save(kStoreApp, "Tnc", "Protocol", bytes.substr(size / 5, 8));
    mp.store.save(kStoreApp, "Tnc", "RadioPort", bytes.substr(size / 6, 8));
    // The ports' sections, each key from its own slice.
    constexpr std::string_view kPortKeys[] = {"Kind", "Host", "Port", "Device", "Rate", "RadioPort", "Name"};
    for (int n = 1; n <= kMaxStoredPorts; ++n)
        for (std::size_t k = 0; k < std::size(kPortKeys); ++k)
            if (size > 0 && data[(static_cast<std::size_t>(n) * 7 + k) % size] & 1)
                mp.store.save(kStoreApp, "Port" + std::to_string(n), kPortKeys[k],
                              bytes.substr(size * k / std::size(kPortKeys), 24));
    Station st(mp.platform, Home());
    TerminalLoad(st);
    for (int n = 1; n <= kMaxStoredPorts; ++n) (void)OpenPort(st, n);
    (void)PortLines(st);
    for (int n = 1; n <= kMaxStoredPorts; ++n) (void)ClosePort(st, n);
    ShowSoundModemStatus(st);
    CmdRestartClick(st, [](const std::string&) {});
    mp.messages.answer(BoxAnswer::Yes);
    SettingsFiles files(fs, Home());
    (void)ReadSerialMode(files);
    if (auto line = files.readLine("PortNumber.txt")) (void)ParsePortLine(Trim(*line));
    if (auto line = files.readLine("HandshakeNumber.txt")) (void)FlowControlFor(*line);
    (void)ParseTcpAddress(bytes.substr(0, 80));

    FileSetup setup(st);
    if (!setup.callsigns().empty()) setup.selectCallsign(setup.callsigns().size() - 1);
    setup.returnToTerminal(setup.sizeChoice(), setup.mailboxTicked());
    TerminalUnload(st);
    return 0;
}
