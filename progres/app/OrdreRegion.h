#pragma once
// The order of the day, month and year in the short dates of the user's
// regional formats, as the window toolkit names them from the environment
// (LC_ALL, LC_TIME, LANG): its own locale data, so a locale the C library has
// not compiled is known all the same.
#include <optional>

#include <QLocale>
#include <QString>

#include "DateLue.h"

// The order of a Qt date format ("dd/MM/yyyy", "M/d/yy", "y-MM-dd"); nothing
// when it lacks one of the three.
std::optional<OrdreDate> ordreDuFormatQt(const QString& format);

// The order of the locale's short dates; nothing for the C locale, which no
// user chooses as a region.
std::optional<OrdreDate> ordreDeLaRegion(const QLocale& locale = QLocale::system());
