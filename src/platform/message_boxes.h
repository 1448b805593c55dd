#pragma once

#include <string_view>

namespace harbor {

enum class BoxIcon { Information, Warning, Critical, Question };
enum class BoxButtons { Ok, YesNo };
// Later: a front end without modal boxes takes the answer from the next typed line.
enum class BoxAnswer { Ok, Yes, No, Later };

inline constexpr std::string_view kAppTitle = "HARBOR Terminal";

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual BoxAnswer show(std::string_view text, std::string_view title, BoxIcon icon,
                           BoxButtons buttons) = 0;
};

}  // namespace harbor
