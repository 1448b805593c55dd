// The five link records, one per converse pane. Entry 1 mirrors the primary
// connection; entries 2..5 are the extra channels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace harbor {

struct ChannelRecord {
    bool Connected = false;
    std::string RemoteCall;
    std::string LocalCall;
    int VS = 0;
    int VR = 0;
    int VA = 0;
    int Unacked = 0;
    bool Connecting = false;
    bool Disconnecting = false;
    int ConnectRetries = 0;
    int DisconnectRetries = 0;
    float ConnectTime = 0.0f;
    float DisconnectTime = 0.0f;
    std::string PendingText;
    std::string LastSentText;
    std::array<std::uint8_t, 14> AddressHeader{};
};

inline constexpr int kChannelCount = 5;

// Indexed 1..5; index 0 is unused so channel numbers read as in the panes.
struct ChannelTable {
    std::array<ChannelRecord, kChannelCount + 1> entry;
    ChannelRecord& operator[](int n) { return entry[static_cast<std::size_t>(n)]; }
    const ChannelRecord& operator[](int n) const { return entry[static_cast<std::size_t>(n)]; }
};

void InitChannelTable(ChannelTable& table);
// Lowest channel whose link is up or being made or ended with exactly these
// calls, 0 for none.
int FindChannelByCalls(const ChannelTable& table, std::string_view remote, std::string_view local);

}  // namespace harbor
