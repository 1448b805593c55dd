#pragma once

#include <functional>
#include <string_view>

namespace harbor {

enum class BoxIcon { Information, Warning, Critical, Question };
// Later: the front end shows no box; a typed line may answer (the mailbox
// viewer reads it), every other question takes it as No.
enum class BoxAnswer { Yes, No, Later };

inline constexpr std::string_view kAppTitle = "HARBOR Terminal";

// No box waits: the station goes on (links, timers, sockets) while one is
// open, and an answer is a new input of its own, applied to the state as it
// is when it arrives.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A box with an OK button; nothing comes back.
    virtual void show(std::string_view text, std::string_view title, BoxIcon icon) = 0;
    // A Yes/No question with the question icon. `answered` runs later,
    // never within this call; not at all when the front end goes away first.
    virtual void ask(std::string_view text, std::string_view title, std::function<void(BoxAnswer)> answered) = 0;
};

}  // namespace harbor
