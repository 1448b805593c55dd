#include "station/station.h"

#include "station/file_transfer.h"
#include "station/personal_mailbox.h"

namespace harbor {

Station::Station(Platform& platform, std::string programFolder)
    : io(platform), ProgramFolder(std::move(programFolder)) {
    KissResetBuffer(kiss);
    InitFileTransfers(*this);
    InitMailbox(*this);
}

}  // namespace harbor
