/*
 * Maps each byte to the character of the same code and back, so no byte sequence is invalid.
 */
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace harbor {

inline QString FromLatin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToLatin1(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace harbor
