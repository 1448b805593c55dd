/*
 * Lists the address book on the console, or connects to the entry given as argument.
 */
#include "app/console_book_command.h"

#include "station/station.h"
#include "station/tools/address_book.h"
#include "station/tools/address_book_script.h"

namespace harbor {

bool BookConsoleCommand(Station& st, const std::string& name, const std::string& arg,
                        const std::function<void(std::string_view)>& tagged) {
    // The match is exact, so name must come in upper case; false tells the caller the command was
    // not handled.
    if (name != "/BOOK") return false;
    if (!arg.empty()) {
        ConnectBookEntry(st, arg);
        return true;
    }
    const AddressBook& book = CurrentAddressBook(st);
    if (book.entries.empty()) tagged("BOOK: no entries in " + AddressBookPath(st) + "\n");
    for (const BookEntry& e : book.entries) tagged("BOOK: " + BookEntryText(e) + "\n");
    return true;
}

}  // namespace harbor
