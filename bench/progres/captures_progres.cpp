// Pictures of the companion's window as a learner and a teacher meet it: one
// learner's three months of practice, and a class of 25 learners kept as one
// folder each. Writes PNG files (the window on its grade chart, and the class
// on its summary sorted by the overall grade, then with its weakest learner
// picked out) into the build tree and prints their paths, under French
// regional formats. Not a test: the pictures are for a person to look at.
//   captures_progres [NAME [FOLDER]]   NAME prefixes the files (default "apres")
//   captures_progres --donnees FOLDER   only writes, for pictures of the real
//     program, a learner's week (FOLDER/semaine) and a class of 25 (FOLDER/classe),
//     each learner's results file with its answers journal.
#include <QApplication>
#include <QListWidget>
#include <QLocale>
#include <QChartView>
#include <QTabWidget>
#include <QTableWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FenetreProgres.h"

#include "LigneResultat.h"
#include "PratiqueSimulee.h"
#include "Windows1252.h"

namespace fs = std::filesystem;

namespace {

struct Tirage {
  unsigned graine;
  unsigned operator()(unsigned n) {
    graine = graine * 1103515245u + 12345u;
    return (graine >> 16) % n;
  }
};

// `series` series from 1 March 2026, every other day or so, two exercises,
// the share of right answers going from `debut` to `fin`.
void ecritEleve(const fs::path& chemin, int series, double debut, double fin, unsigned graine) {
  fs::create_directories(chemin.parent_path());
  std::ofstream f(chemin, std::ios::binary);
  f << versWindows1252("Résultat des tests") << "\r\n";
  FormatsRegionaux fr;
  fr.formatDate = "%d/%m/%Y";
  fr.separateurDecimal = ",";
  Tirage tire{graine};
  for (int k = 0; k < series; ++k) {
    const int jour = k * 90 / series;  // spread over about three months
    const int mois = 3 + jour / 30;
    HeureLocale h{2026, mois, 1 + jour % 30, 17 + static_cast<int>(tire(4)), static_cast<int>(tire(60)), 0, 0};
    EtatSerie e;
    e.exercice = 1 + static_cast<int>(tire(2));
    e.niveau = 1;
    e.questions = 12;
    const double part = debut + (fin - debut) * k / std::max(1, series - 1) + (static_cast<double>(tire(21)) - 10) / 100;
    e.justes = std::clamp(static_cast<int>(part * e.questions + 0.5), 0, e.questions);
    e.abandons = e.justes < e.questions ? static_cast<int>(tire(2)) : 0;
    e.fausses = e.questions - e.justes - e.abandons;
    e.reflexion = e.questions * (2.0 + tire(500) / 100.0 - 2.0 * (part - debut));
    e.moyenne = 20.0 * e.justes / e.questions;
    f << versWindows1252(ligneResultat(e, h, fr)) << "\r\n";
  }
}

// A week of practice as the trainer writes it: the results lines and the journal.
void ecritSemaine(const fs::path& dossier, unsigned graine) {
  if (!ecritDossier(dossier, pratique(7, 2, 20, {2026, 3, 9, 10, 0, 0, 0}, graine)))
    std::printf("could not write into %s\n", dossier.c_str());
}

void capture(FenetreProgres& f, QWidget* onglet, const fs::path& png) {
  f.onglets()->setCurrentWidget(onglet);
  QApplication::processEvents();
  if (f.grab().save(QString::fromStdString(png.string()), "PNG"))
    std::printf("%s\n", png.c_str());
  else
    std::printf("could not write %s\n", png.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--donnees") {
    const fs::path dossier = argv[2];
    ecritSemaine(dossier / "semaine" / "Alice" / "Solfegarium", 2);
    unsigned graine = 11;
    for (const char* p : {"Alice Martin", "Bruno Bernard", "Chloé Dubois", "David Thomas", "Emma Robert",
                          "Félix Richard", "Gabrielle Petit", "Hugo Durand", "Inès Leroy", "Jules Moreau",
                          "Karima Simon", "Louis Laurent", "Manon Lefebvre", "Nathan Michel", "Océane Garcia",
                          "Paul David", "Quentin Bertrand", "Rose Roux", "Samuel Vincent", "Théa Fournier",
                          "Ulysse Morel", "Valentine Girard", "William André", "Yasmine Lefèvre", "Zoé Mercier"}) {
      ecritSemaine(dossier / "classe" / p / "Solfegarium", graine);
      graine = graine * 31 + 7;
    }
    std::printf("%s\n", dossier.c_str());
    return 0;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string nom = argc > 1 ? argv[1] : "apres";
  const fs::path sortie = argc > 2 ? fs::path(argv[2]) : fs::path(CAPTURES_DOSSIER);
  fs::create_directories(sortie);
  char modele[] = "/tmp/captures-progres-XXXXXX";
  if (mkdtemp(modele) == nullptr) return 1;
  const fs::path racine(modele);

  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  OptionsLecture options;
  options.anneeCourante = 2026;

  // The learner: from about 5.6 to about 10 out of 20 over three months.
  const fs::path eleve = racine / "Alice" / "Solfegarium" / "Résultats.txt";
  ecritEleve(eleve, 40, 0.28, 0.50, 7);
  {
    FenetreProgres f(options);
    f.resize(1000, 760);
    f.show();
    f.ouvre({eleve});
    capture(f, f.vueNotes(), sortie / (nom + "-eleve-notes.png"));
    capture(f, f.tableSeries(), sortie / (nom + "-eleve-series.png"));
    capture(f, f.tableSynthese(), sortie / (nom + "-eleve-synthese.png"));
  }

  // The class: 25 learners, one folder each, full names.
  static const char* const prenoms[] = {
      "Alice Martin",     "Bruno Bernard",   "Chloé Dubois",      "David Thomas",     "Emma Robert",
      "Félix Richard",    "Gabrielle Petit", "Hugo Durand",       "Inès Leroy",       "Jules Moreau",
      "Karima Simon",     "Louis Laurent",   "Manon Lefebvre",    "Nathan Michel",    "Océane Garcia",
      "Paul David",       "Quentin Bertrand", "Rose Roux",        "Samuel Vincent",   "Théa Fournier",
      "Ulysse Morel",     "Valentine Girard", "William André",    "Yasmine Lefèvre",  "Zoé Mercier"};
  std::vector<fs::path> classe;
  unsigned graine = 11;
  for (const char* p : prenoms) {
    const fs::path chemin = racine / "classe" / p / "Solfegarium" / "Résultats.txt";
    const double debut = 0.15 + (graine % 7) * 0.08;
    ecritEleve(chemin, 20 + static_cast<int>(graine % 15), debut, std::min(0.95, debut + 0.05 * (graine % 5)), graine);
    classe.push_back(chemin);
    graine = graine * 31 + 7;
  }
  {
    FenetreProgres f(options);
    f.resize(1280, 900);
    f.show();
    f.ouvre(classe);
    capture(f, f.vueNotes(), sortie / (nom + "-classe-notes.png"));
    f.tableSynthese()->sortByColumn(4, Qt::AscendingOrder);  // the overall grade, weakest first
    capture(f, f.tableSynthese(), sortie / (nom + "-classe-synthese.png"));
    // The weakest learner picked out, as a click in the legend does.
    const QString faible = f.tableSynthese()->item(0, 0)->text();
    for (int g = 0; g < f.legende()->count(); ++g)
      if (f.legende()->item(g)->text() == faible) f.metEnAvant(static_cast<std::size_t>(g));
    capture(f, f.vueNotes(), sortie / (nom + "-classe-notes-mise-en-avant.png"));
  }
  fs::remove_all(racine);
  return 0;
}
