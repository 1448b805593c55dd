#pragma once

#include <string_view>

namespace harbor {

enum class BoxIcon { Information, Warning, Critical, Question };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

inline constexpr std::string_view kAppTitle = "HARBOR Terminal";

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual BoxAnswer show(std::string_view text, std::string_view title, BoxIcon icon,
                           BoxButtons buttons) = 0;
};

}  // namespace harbor
