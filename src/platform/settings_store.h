#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace harbor {

// Per-user store of text values addressed by application, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::string get(std::string_view app, std::string_view section, std::string_view key,
                            std::string_view fallback) const = 0;
    // False when the store refused the value (a read-only or broken store).
    virtual bool save(std::string_view app, std::string_view section, std::string_view key,
                      std::string_view value) = 0;
    // Why the store could not be used, as lines for the operator; each told once.
    virtual std::vector<std::string> takeProblems() { return {}; }
};

}  // namespace harbor
