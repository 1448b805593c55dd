#include "channels/channel_link.h"
#include "channels/channel_receive.h"

namespace harbor {

// Channels 2..5 never leave the idle state until their link procedures
// exist, so these are unreachable from the air and inert from the keyboard.
void ChannelConnect(Station&, int) {}
void ChannelSendText(Station&, int, std::string_view) {}
void ChannelDisconnect(Station&, int) {}
void ChannelReceiveIFrame(Station&, int, ByteView, std::size_t) {}
void ChannelReceiveRR(Station&, int, std::uint8_t) {}
void ChannelHandleUa(Station&, int, ByteView) {}
void ChannelHandleDisc(Station&, int, ByteView) {}

}  // namespace harbor
