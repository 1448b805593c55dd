// Typed lines and local commands of the converse box.
#pragma once

#include <string_view>

namespace harbor {

struct Station;

// Key events of the converse box. Setting key to 0 swallows the key.
void ConverseKeyPress(Station& st, int& key);
void ConverseKeyDown(Station& st, int& key, int shift);
// A paste is about to go into the input: it takes the typing attributes.
void ConverseBeforePaste(Station& st);
// The input changed other than by a key (a paste): complete lines are sent.
void ConverseInputChanged(Station& st);
// What the operator's input now is in the front end's box, after each edit
// there (typing, a paste, a deletion).
void ConverseInputEdited(Station& st, std::string_view input);

void HandleLocalCommand(Station& st, std::string_view cmd);
void ProcessTerminalLine(Station& st, std::string_view text);
// Disconnects the primary connection, cancels its connect attempt, or says
// there is nothing to disconnect.
void DisconnectTerminal(Station& st);
void ResetLocalCommandMode(Station& st);
void ReturnToCommandModeAfterYapp(Station& st);

}  // namespace harbor
