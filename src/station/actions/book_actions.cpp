/*
 * Answers the operator's address book command: a name is handed to ConnectBookEntry, and no name
 * lists the whole book as reply lines.
 */
#include "station/actions/book_actions.h"

#include <string>

#include "core/text.h"
#include "station/actions/operator_actions.h"
#include "station/station.h"
#include "station/tools/address_book.h"
#include "station/tools/address_book_script.h"

namespace harbor {

void BookAction(Station& st, std::string_view args, ActionReply& reply) {
    const std::string name = Trim(args);
    if (!name.empty()) {
        ConnectBookEntry(st, name);
        return;
    }
    const AddressBook& book = CurrentAddressBook(st);
    // An empty book still gives one line, naming its path.
    if (book.entries.empty()) reply.info("BOOK", "no entries in " + AddressBookPath(st));
    for (const BookEntry& e : book.entries) reply.info("BOOK", BookEntryText(e));
}

}  // namespace harbor
