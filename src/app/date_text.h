// The date as the main window shows it, in the system's language.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace harbor {

inline QString DateText(const QDate& date, const QLocale& locale = QLocale()) {
    return locale.toString(date, QStringLiteral("dddd, MMMM d, yyyy"));
}

}  // namespace harbor
