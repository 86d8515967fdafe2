#pragma once
// Numbers, grades and dates as the window shows them: in the user's regional
// formats (QLocale), years with four digits. The CSV export keeps its own
// fixed formats.
#include <QString>
#include <optional>

struct DateHeure;
class QDate;

QString qs(std::string_view t);

// "—" for no value.
QString nombreLocal(std::optional<double> v, int decimales, double facteur = 1);
QString entierLocal(long long v);
// A grade out of 20 cut to five characters without rounding, as the trainer
// writes them: an overall grade shown this way never exceeds the best one.
QString noteCoupee(std::optional<double> v);
// The value noteCoupee shows, for sorting.
std::optional<double> valeurCoupee(std::optional<double> v);

// The regional short date format with a four-digit year.
QString formatDate();
QString dateLocale(const QDate& d);
QString dateLocale(const DateHeure& d);
// Date and time with seconds; " ?" for an uncertain morning or afternoon.
QString dateHeureLocale(const DateHeure& d);
