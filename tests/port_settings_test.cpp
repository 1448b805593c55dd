/*
 * Checks how the list of ports is read from the settings store and written back to it. Raw keys
 * are put into an in-memory store, the list is loaded, and the resulting numbers, kinds, defaults
 * and problem lines are compared. Without any port section, port 1 is built from the older keys
 * and the serial files; with sections, each one gives a port under its own number. Saving is
 * tested by loading again, and by looking at the older keys, which have to follow port 1. A
 * wrapper around the store counts writes, so that loading can be shown to make none.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/memory_platform.h"
#include "platform/native_file_system.h"
#include "setup/port_settings.h"
#include "setup/serial_settings.h"
#include "setup/settings_files.h"
#include "support/test_station.h"

namespace harbor {
namespace {

// A store that counts what is written to it.
class CountingStore : public SettingsStore {
public:
    std::string get(std::string_view app, std::string_view section, std::string_view key,
                    std::string_view fallback) const override {
        return inner.get(app, section, key, fallback);
    }
    // Counts the attempt before passing it on, so a write that the inner store refuses is counted
    // as well.
    bool save(std::string_view app, std::string_view section, std::string_view key, std::string_view value) override {
        ++saves;
        return inner.save(app, section, key, value);
    }
    // Prepares a test's settings by going straight to the inner store, which leaves the count
    // untouched.
    void put(std::string_view section, std::string_view key, std::string_view value) {
        inner.save(kStoreApp, section, key, value);
    }
    // Gives "" for a key that is not there, the same as for one stored empty.
    std::string at(std::string_view section, std::string_view key) const { return get(kStoreApp, section, key, ""); }
    MemorySettingsStore inner;
    int saves = 0;
};

class PortSettingsTest : public testing::Test {
protected:
    PortSettings load() { return LoadPortSettings(store, files); }
    NativeFileSystem fs;
    std::string folder = test::FreshFolder("port_settings");
    // Built from the two members above. Members are initialised in the order they are declared, so
    // this one has to stay below them.
    SettingsFiles files{fs, folder};
    CountingStore store;
};

TEST_F(PortSettingsTest, WithoutPortSectionsPortOneIsWhatTheOlderKeysAndSerialFilesSay) {
    store.put("Agw", "Host", "10.1.1.1");
    store.put("Agw", "Port", "8010");
    store.put("KissTcp", "Port", "9001");
    // The protocol decides which older keys count: with agw the host and port come from the Agw
    // section, and the 9001 under KissTcp is ignored.
    store.put("Tnc", "Protocol", "agw");
    store.put("Tnc", "RadioPort", "2");
    files.writeLine(kPortFile, "/dev/ttyUSB0");
    files.writeLine(kBaudFile, "1200");
    // From here the count covers the load alone.
    store.saves = 0;

    const PortSettings s = load();
    // False means that the list was derived and not read from port sections.
    EXPECT_FALSE(s.stored);
    EXPECT_TRUE(s.problems.empty());
    ASSERT_EQ(s.ports.size(), 1u);
    const PortSetup& one = s.ports[0].setup;
    EXPECT_EQ(s.ports[0].number, 1);
    EXPECT_EQ(one.kind, PortType::Agw);
    EXPECT_EQ(one.host, "10.1.1.1");
    EXPECT_EQ(one.port, 8010);
    EXPECT_EQ(one.radioPort, 2);
    // The serial device and rate are filled in even though the kind is AGW.
    EXPECT_EQ(one.device, "/dev/ttyUSB0");
    EXPECT_EQ(one.rate, "1200");
    EXPECT_EQ(store.saves, 0);
}

TEST_F(PortSettingsTest, SectionsGiveTheirPortsAndKindIsReadInAnyCase) {
    // Neither the spaces around the word nor its lower case may matter.
    store.put("Port2", "Kind", " serialkiss ");
    store.put("Port2", "Device", "/dev/ttyACM0");
    store.put("Port2", "Rate", "19200");
    store.put("Port2", "RadioPort", "1");
    store.put("Port2", "Name", "HF");
    store.put("Port5", "Kind", "AGW");
    store.put("Port5", "Host", "radio.local");
    store.put("Port7", "Kind", "SERIALTEXT");
    store.put("Port7", "Device", "COM4");

    const PortSettings s = load();
    EXPECT_TRUE(s.stored);
    EXPECT_TRUE(s.problems.empty()) << s.problems[0];
    ASSERT_EQ(s.ports.size(), 4u);
    // There is no Port1 section, yet port 1 is in the list with its defaults. The ports come in
    // order of number, so the gaps make position and number differ: port 5 is at index 2.
    EXPECT_EQ(s.ports[0].number, 1);
    EXPECT_EQ(s.ports[0].setup.kind, PortType::KissTcp);
    EXPECT_EQ(s.ports[0].setup.port, 8100);
    const PortSetup& hf = s.ports[1].setup;
    EXPECT_EQ(s.ports[1].number, 2);
    EXPECT_EQ(hf.kind, PortType::SerialKiss);
    EXPECT_EQ(hf.device, "/dev/ttyACM0");
    EXPECT_EQ(hf.rate, "19200");
    EXPECT_EQ(hf.radioPort, 1);
    EXPECT_EQ(hf.name, "HF");
    EXPECT_EQ(s.ports[2].number, 5);
    EXPECT_EQ(s.ports[2].setup.kind, PortType::Agw);
    EXPECT_EQ(s.ports[2].setup.host, "radio.local");
    EXPECT_EQ(s.ports[2].setup.port, 8000);   // AGW's own default
    EXPECT_EQ(s.ports[3].number, 7);
    EXPECT_EQ(s.ports[3].setup.kind, PortType::SerialText);
    EXPECT_EQ(s.ports[3].setup.device, "COM4");
}

TEST_F(PortSettingsTest, AnUnusableValueGivesItsDefaultAndOneLineNamingIt) {
    struct Case {
        const char* key;
        const char* value;
        const char* used;   // what the line says is used instead
    };
    // The values are wrong in different ways: 0 and 70000 lie outside the range of a TCP port, 81x
    // has a trailing letter, and 16 is one above the last radio port.
    for (auto c : {Case{"Kind", "ax25", "KissTcp"}, Case{"Host", "two words", "127.0.0.1"},
                   Case{"Port", "0", "8100"}, Case{"Port", "70000", "8100"}, Case{"Port", "81x", "8100"},
                   Case{"Rate", "fast", "9600"}, Case{"Rate", "-1200", "9600"}, Case{"RadioPort", "16", "0"},
                   Case{"Device", "COM0", "none"}, Case{"Name", "a\x1b[2Jname", "no name"},
                   Case{"Name", "a name far too long for a port", "no name"}}) {
        // A new store for each case, so that one bad value gives exactly one problem and the list
        // is always port 1 and port 3.
        CountingStore fresh;
        fresh.put("Port3", "Kind", "KissTcp");
        // When the key is Kind this replaces the valid one just put there.
        fresh.put("Port3", c.key, c.value);
        const PortSettings s = LoadPortSettings(fresh, files);
        ASSERT_EQ(s.problems.size(), 1u) << c.key << "=" << c.value;
        EXPECT_NE(s.problems[0].find("Port3 " + std::string(c.key)), std::string::npos) << s.problems[0];
        EXPECT_NE(s.problems[0].find(std::string(c.used) + " is used"), std::string::npos) << s.problems[0];
        ASSERT_EQ(s.ports.size(), 2u);
        const PortSetup& p = s.ports[1].setup;
        // A default-made setup is the yardstick, so the test follows the defaults if they change.
        const PortSetup def;
        EXPECT_EQ(p.host, def.host);
        EXPECT_EQ(p.port, def.port);
        EXPECT_EQ(p.rate, def.rate);
        EXPECT_EQ(p.radioPort, def.radioPort);
        EXPECT_EQ(p.name, "");
    }
}

TEST_F(PortSettingsTest, SavedPortsLoadAsTheyWereAndARemovedOneIsGone) {
    PortSetup one;
    one.kind = PortType::Agw;
    one.host = "10.0.0.9";
    one.port = 8001;
    one.radioPort = 3;
    one.name = "VHF";
    PortSetup two;
    two.kind = PortType::SerialText;
    two.device = "/dev/ttyUSB1";
    two.rate = "4800";
    two.name = "HF";
    PortSetup four;
    four.kind = PortType::KissTcp;
    four.host = "192.168.1.20";
    four.port = 8105;
    four.radioPort = 1;
    // Number 3 is left out on purpose of the check below: port 4 has to come back as 4, not moved
    // up into the gap.
    ASSERT_TRUE(SavePortSettings(store, {{1, one}, {2, two}, {4, four}}));

    PortSettings s = load();
    ASSERT_EQ(s.ports.size(), 3u);
    EXPECT_EQ(s.ports[0].setup.kind, PortType::Agw);
    EXPECT_EQ(s.ports[0].setup.host, "10.0.0.9");
    EXPECT_EQ(s.ports[0].setup.port, 8001);
    EXPECT_EQ(s.ports[0].setup.name, "VHF");
    EXPECT_EQ(s.ports[1].setup.kind, PortType::SerialText);
    EXPECT_EQ(s.ports[1].setup.device, "/dev/ttyUSB1");
    EXPECT_EQ(s.ports[1].setup.rate, "4800");
    EXPECT_EQ(s.ports[2].number, 4);
    EXPECT_EQ(s.ports[2].setup.host, "192.168.1.20");
    EXPECT_EQ(s.ports[2].setup.port, 8105);
    EXPECT_EQ(s.ports[2].setup.radioPort, 1);
    // The main window's button reads port 1 from the older keys.
    EXPECT_EQ(store.at("Agw", "Host"), "10.0.0.9");
    EXPECT_EQ(store.at("Agw", "Port"), "8001");
    EXPECT_EQ(store.at("Tnc", "Protocol"), "AGW");
    EXPECT_EQ(store.at("Tnc", "RadioPort"), "3");

    // Saving a shorter list must also undo the section of port 2. The load afterwards finds ports
    // 1 and 4 and has no complaint about what is left of it.
    ASSERT_TRUE(SavePortSettings(store, {{1, one}, {4, four}}));
    s = load();
    ASSERT_EQ(s.ports.size(), 2u);
    EXPECT_EQ(s.ports[1].number, 4);
    EXPECT_TRUE(s.problems.empty());
}

TEST_F(PortSettingsTest, ARefusingStoreIsReported) {
    MemorySettingsStore refusing;
    // With every write refused, the save has to return false and not pass over the loss.
    refusing.refuseWrites = true;
    EXPECT_FALSE(SavePortSettings(refusing, {{1, PortSetup{}}, {2, PortSetup{}}}));
}

}  // namespace
}  // namespace harbor
