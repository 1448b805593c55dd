// The console's /book: the address book's entries, or a connect to one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace harbor {

struct Station;

// "/book" lists the entries ("BOOK: ..." lines); "/book NAME" connects to one.
bool BookConsoleCommand(Station& st, const std::string& name, const std::string& arg,
                        const std::function<void(std::string_view)>& tagged);

}  // namespace harbor
