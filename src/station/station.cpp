/*
 * Builds a station; file transfers and the mailbox are initialised last, once every member they
 * might use is constructed.
 */
#include "station/station.h"

#include "station/channel/file_transfer.h"
#include "station/channel/personal_mailbox.h"

namespace harbor {

Station::Station(Platform& platform, std::string programFolder)
    : io(platform), converse(platform.converse), ProgramFolder(std::move(programFolder)), ports(*this, platform.devices) {
    InitFileTransfers(*this);
    InitMailbox(*this);
}

}  // namespace harbor
