#pragma once

#include <cstdint>
#include <string>

#include "agw/agw_raw_link.h"
#include "setup/store_settings.h"

namespace harbor {

struct AgwState {
    // Where the sound modem's AGW port is.
    std::string Host = "127.0.0.1";
    std::uint16_t Port = kDefaultAgwPort;
    AgwRawLink link;
};

}  // namespace harbor
