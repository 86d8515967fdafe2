/*
 * Turns optional numbers, grades and dates into display text through the default QLocale, looked
 * up at each call. The date functions build on formatDate, and the two grade functions share
 * texteNombre with the same limit of five, so sorting agrees with what is shown.
 */
#include "Formats.h"

#include <QDate>
#include <QLocale>
#include <string>

#include "DateLue.h"
#include "TexteNombre.h"

QString qs(std::string_view t) { return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())); }

QString nombreLocal(std::optional<double> v, int decimales, double facteur) {
  return v ? QLocale().toString(*v * facteur, 'f', decimales) : QStringLiteral("—");
}

QString entierLocal(long long v) { return QLocale().toString(v); }

QString noteCoupee(std::optional<double> v) {
  if (!v) return QStringLiteral("—");
  return qs(texteNombre(*v, 5, QLocale().decimalPoint().toStdString()));
}

std::optional<double> valeurCoupee(std::optional<double> v) {
  if (!v) return std::nullopt;
  return std::stod(texteNombre(*v, 5, "."));
}

QString formatDate() {
  QString f = QLocale().dateFormat(QLocale::ShortFormat);
  // A format such as dd/MM/yy becomes dd/MM/yyyy. The test must come first: replacing inside yyyy
  // would give eight letters.
  if (!f.contains(QLatin1String("yyyy"))) f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return f;
}

QString dateLocale(const QDate& d) { return QLocale().toString(d, formatDate()); }

QString dateLocale(const DateHeure& d) { return dateLocale(QDate(d.annee, d.mois, d.jour)); }

QString dateHeureLocale(const DateHeure& d) {
  QString heure = QLocale().timeFormat(QLocale::ShortFormat);
  if (!heure.contains(QLatin1String("ss"))) heure.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
  QString t = dateLocale(d) + ' ' + QLocale().toString(QTime(d.heure, d.minute, d.seconde), heure);
  if (d.heureIncertaine) t += QStringLiteral(" ?");
  return t;
}
