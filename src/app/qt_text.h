// Text crossing the Qt edge: the core holds what a person reads as UTF-8
// std::string, Qt holds QString. Bytes that are not text (file paths, frames)
// do not come through here.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace harbor {

inline QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace harbor
