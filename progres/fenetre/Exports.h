#pragma once
// Writing what the window shows to files: the series as CSV, a chart as PNG
// or SVG with a title that says what it shows and its legend in full.
#include <QColor>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Courbes.h"

class QChartView;

// The name with its extension added when typed without it (any case):
// "notes" and "notes.v2" become "notes.png", "notes.v2.png"; "notes.PNG" stays.
QString avecExtension(const QString& chemin, const QString& extension);

// A file name for what is shown: "Alice-notes.png", "classe-25-apprenants-rapidite.svg".
// Characters a folder name cannot hold become "-".
QString nomPropose(const QString& quoi, const QString& vue, const QString& extension);

// What an exported chart carries beside the chart itself.
struct ContenuExport {
  QString titre;                                     // what is shown: learners, filters
  std::vector<std::pair<QString, QColor>> legende;   // every group, full names
};

// What the window shows when it exports: the learners, the chart, the
// filters and the group picked out.
struct Montre {
  std::vector<std::string> apprenants;
  bool rapidite = false;  // the reflection times, or the grades
  QString filtres;        // as the filter bar describes them
  std::vector<GroupeCourbe> groupes;
  std::optional<std::size_t> misEnAvant;  // in groupes
};
ContenuExport contenuExport(const Montre& m);
// csv: the series; png, svg: the chart.
QString nomExport(const Montre& m, const QString& extension);

// Each returns false when the file could not be written.
bool ecritTexte(const QString& chemin, const std::string& texte);
bool exportePng(QChartView& vue, const ContenuExport& contenu, const QString& chemin);
bool exporteSvg(QChartView& vue, const ContenuExport& contenu, const QString& chemin);

// Why a file cannot be written there, in French ("le dossier … n'existe pas").
QString raisonEchecEcriture(const QString& chemin);
