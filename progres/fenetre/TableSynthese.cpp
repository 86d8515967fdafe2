/*
 * Rebuilds the summary table from nothing at each call. For each learner shown, the filtered
 * grades are first gathered by exercise and level, then synthese gives the groups, and each group
 * becomes one row whose slope comes from the grades gathered. The numeric cells carry a text to
 * show and a separate number to sort by. Sorting is off while the rows go in and on again at the
 * end.
 */
#include "TableSynthese.h"

#include <QHeaderView>
#include <QTableWidget>
#include <map>

#include "Exercices.h"
#include "Formats.h"
#include "Pente.h"

QTableWidgetItem* celluleTexte(const QString& texte, bool modifiable) {
  auto* c = new QTableWidgetItem(texte);
  if (!modifiable) c->setFlags(c->flags() & ~Qt::ItemIsEditable);
  return c;
}

namespace {
// The plus is written here, for zero as well; a negative number brings its own sign.
QString signe(double v) { return (v >= 0 ? "+" : "") + nombreLocal(v, 2); }
}  // namespace

void remplitTableSynthese(QTableWidget& table, const std::vector<FichierOuvert>& fichiers,
                          const std::vector<std::size_t>& montres, const Filtre& filtre) {
  // The grades first: what a learner or a teacher looks for, on screen at
  // the window's first size; the counts after them.
  const QStringList titres = {"Apprenant",
                              "Exercice",
                              "Niveau",
                              "Séries",
                              "Note d'ensemble /20",
                              "Meilleure note /20",
                              "Tendance (5 dernières − 5 d'avant)",
                              "Pente (points/mois)",
                              "Questions",
                              "Justes / réponses",
                              "Abandons",
                              "Réflexion moyenne (s)"};
  // One entry per title, in the same order; an empty one leaves the heading without a tooltip.
  const QStringList bulles = {
      {}, {}, {}, {},
      "20 × justes / (justes + fausses + abandons), sur toutes les séries gardées par les filtres",
      "La meilleure note d'une série",
      "Moyenne des 5 dernières séries notées moins celle des 5 d'avant (à partir de 10 séries notées)",
      "Pente de la droite des moindres carrés des notes sur toute la période gardée par les filtres, "
      "en points sur 20 par mois (au moins deux notes sur une semaine)",
      {}, "Réponses justes parmi les réponses justes et fausses", "Abandons parmi les questions",
      "Moyenne du temps de réflexion, pondérée par le nombre de questions"};
  // With sorting on, putting an item in the sorted column could move the row at once, and the next
  // cells of row r would land in another one.
  table.setSortingEnabled(false);
  // This removes the headings too, so the labels are set again below, and the tooltips after them
  // since they need the heading items.
  table.clear();
  table.setColumnCount(static_cast<int>(titres.size()));
  table.setHorizontalHeaderLabels(titres);
  for (int c = 0; c < static_cast<int>(bulles.size()); ++c)
    if (!bulles[c].isEmpty()) table.horizontalHeaderItem(c)->setToolTip(bulles[c]);
  int r = 0;
  table.setRowCount(0);
  for (std::size_t i : montres) {
    const FichierOuvert& f = fichiers[i];
    // A list of one learner, so each file is summed up on its own, and its groups follow one
    // another in the order of montres before any sorting.
    const SeriesApprenant a[] = {{f.etiquette, f.lu.series}};
    // The grades of each exercise and level over time, for the slope.
    std::map<std::pair<int, int>, std::vector<PointCourbe>> notes;
    for (const SerieLue& s : f.lu.series)
      if (filtre.garde(s) && s.note)
        notes[{s.exercice, s.niveau}].push_back({static_cast<double>(s.quand.cle()), *s.note});
    for (const Groupe& g : synthese(a, filtre)) {
      table.insertRow(r);
      // Stands until there are enough graded series for both halves of the trend: with 5 in each
      // half, a group with 7 reads "7 série(s) notée(s) sur 10".
      QString tendance = QString("pas encore (%1 série(s) notée(s) sur %2)").arg(g.seriesNotees).arg(2 * seriesParTendance);
      if (const auto t = g.tendance())
        tendance = QString("%1 (%2 contre %3)").arg(signe(*t), nombreLocal(g.moyenneRecente, 2),
                                                    nombreLocal(g.moyennePrecedente, 2));
      // A group without a grade has no entry in the map; the brackets then create an empty one,
      // and the slope is worked out from no points.
      const auto pente = penteParMois(notes[{g.exercice, g.niveau}]);
      const auto d = [](std::int64_t v) { return std::optional(static_cast<double>(v)); };
      auto* exercice = celluleTexte(qs(::exercice(g.exercice).libelle));
      auto* niveau = celluleTexte(qs(::niveau(g.niveau).libelle));
      // In the order of titres, one cell for each title: the loop below places them by position,
      // and the table then owns them.
      QTableWidgetItem* cellules[] = {
          celluleTexte(QString::fromStdString(g.apprenant)),
          exercice,
          niveau,
          new CelluleNombre(entierLocal(static_cast<long long>(g.series)), d(static_cast<std::int64_t>(g.series))),
          new CelluleNombre(noteCoupee(g.note), valeurCoupee(g.note)),
          new CelluleNombre(noteCoupee(g.meilleureNote), valeurCoupee(g.meilleureNote)),
          new CelluleNombre(tendance, g.tendance()),
          new CelluleNombre(pente ? signe(*pente) : QStringLiteral("—"), pente),
          new CelluleNombre(entierLocal(g.questions), d(g.questions)),
          new CelluleNombre(nombreLocal(g.justesParReponses, 1, 100) + (g.justesParReponses ? " %" : ""),
                            g.justesParReponses),
          new CelluleNombre(nombreLocal(g.tauxAbandon, 1, 100) + (g.tauxAbandon ? " %" : ""), g.tauxAbandon),
          new CelluleNombre(nombreLocal(g.rapidite, 2), g.rapidite)};
      for (int c = 0; c < static_cast<int>(std::size(cellules)); ++c) table.setItem(r, c, cellules[c]);
      // Cell 6 is the trend, a phrase rather than a bare number, so it reads from the left
      // although it still sorts by its value.
      cellules[6]->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      ++r;
    }
  }
  table.resizeColumnsToContents();
  // Sorts the finished rows at once by the column the header has chosen.
  table.setSortingEnabled(true);
}
