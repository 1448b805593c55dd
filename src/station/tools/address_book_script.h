// Connects from the address book, and runs an entry's steps once its link is
// up: each "send" as a typed line, each "wait" until the station's text holds
// the words, or the wait runs out. A script stops, said in its pane, when a
// wait runs out, a line cannot be sent or the link ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace harbor {

struct Station;
struct AddressBook;

// The program folder's book, read again when the file changed; each bad
// line is said once in the shown pane, with its line number.
const AddressBook& CurrentAddressBook(Station& st);
// Where the book is kept.
std::string AddressBookPath(const Station& st);
// Connects to the named entry on its channel (or the next free one) and
// shows that pane; says in the pane why not. Returns the channel, 0 for none.
int ConnectBookEntry(Station& st, std::string_view name);
// The entry whose script runs on channel n; empty when none runs.
std::string BookScriptOn(const Station& st, int n);

// The links' glue reports to the scripts.
void BookScriptLinkUp(Station& st, int n);
void BookScriptReceived(Station& st, int n, std::string_view text);
void BookScriptLinkDown(Station& st, int n);
// The link timer: waits that ran out.
void BookScriptTick(Station& st);
std::optional<float> BookScriptDeadline(const Station& st);

}  // namespace harbor
