/*
 * Derives the day, month and year order of a date format by comparing where the first unquoted d,
 * M and y stand.
 */
#include "OrdreRegion.h"

std::optional<OrdreDate> ordreDuFormatQt(const QString& format) {
  qsizetype j = -1, m = -1, a = -1;
  bool cite = false;  // text in single quotes is literal
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    // A doubled quote flips the state twice and so leaves it unchanged.
    if (c == u'\'') cite = !cite;
    if (cite) continue;
    if (c == u'd' && j < 0) j = i;
    if (c == u'M' && m < 0) m = i;
    if (c == u'y' && a < 0) a = i;
  }
  if (j < 0 || m < 0 || a < 0) return std::nullopt;
  if (a < m && a < j) return OrdreDate::anneeMoisJour;
  // The year is not first here, so month against day decides: M/d/yy has m = 0 and j = 2.
  if (m < j) return OrdreDate::moisJourAnnee;
  return OrdreDate::jourMoisAnnee;
}

std::optional<OrdreDate> ordreDeLaRegion(const QLocale& locale) {
  if (locale.language() == QLocale::C) return std::nullopt;
  return ordreDuFormatQt(locale.dateFormat(QLocale::ShortFormat));
}
