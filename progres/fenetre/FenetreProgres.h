#pragma once
// The companion's window: the open results files and their learners, the
// filters, the grade and reflection-time charts with their legend, the table
// of series and the summary per learner, exercise and level. A learner (or,
// for one learner, an exercise) can be picked out from the legend or the
// file list: the others turn grey.
#include <QMainWindow>
#include <filesystem>
#include <optional>
#include <vector>

#include "Courbes.h"
#include "Exports.h"
#include "FichierOuvert.h"
#include "ListeFichiers.h"

class BarreFiltres;
class QChart;
class QChartView;
class QComboBox;
class QDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QSettings;
class QTabWidget;
class QTableView;
class QTableWidget;
class ModeleSeries;
class VueConfusions;
class FiltreSeries;
class Legende;
class SurveillanceFichiers;

class FenetreProgres : public QMainWindow {
  Q_OBJECT
 public:
  // reglages: where the labels given to the learners are kept between runs;
  // none, they last as long as the window.
  explicit FenetreProgres(const OptionsLecture& options, QSettings* reglages = nullptr, QWidget* parent = nullptr);
  ~FenetreProgres() override;

  // Adds files (a file already open is not added twice) and shows them.
  void ouvre(const std::vector<std::filesystem::path>& fichiers);
  // Reads again the files that changed on disk; true when one did.
  bool verifie();
  // Reads every file again, changed or not (after a permission was mended).
  void relitTout();
  // Takes the file at this row out of the view; the last ones taken out come back in turn.
  void retire(int ligne);
  bool annuleRetrait();

  // The extension is added when missing. False when the file could not be written.
  bool exporteCsv(const QString& chemin);
  bool exportePng(const QString& chemin);
  bool exporteSvg(const QString& chemin);
  // What an exported chart says it shows, and the file name proposed for it.
  ContenuExport contenuExport() const;
  QString nomExport(const QString& extension) const;

  // The group (a learner, or an exercise and level for one learner) picked
  // out in the charts, by its position in the legend; none: all alike.
  void metEnAvant(std::optional<std::size_t> groupe);
  std::optional<std::size_t> groupeMisEnAvant() const;

  // What the window shows, for its tests and its benchmarks.
  const std::vector<FichierOuvert>& fichiers() const { return liste_.fichiers(); }
  std::size_t pointsNotes() const { return pointsNotes_; }
  std::size_t pointsRapidite() const { return pointsRapidite_; }
  QChartView* vueNotes() const { return vueNotes_; }
  QChartView* vueRapidite() const { return vueRapidite_; }
  QLabel* videNotes() const { return videNotes_; }
  QListWidget* legende() const;
  QTableView* tableSeries() const { return tableSeries_; }
  QTableWidget* tableSynthese() const { return tableSynthese_; }
  QTableWidget* tableFichiers() const { return tableFichiers_; }
  QComboBox* choixOrdre() const { return choixOrdre_; }
  QComboBox* choixExercice() const;
  QComboBox* choixNiveau() const;
  QComboBox* choixApprenant() const;
  BarreFiltres* filtres() const { return barre_; }
  QPushButton* boutonRetirer() const { return retirer_; }
  QLabel* message() const { return message_; }
  QTabWidget* onglets() const { return onglets_; }
  VueConfusions* vueConfusions() const { return confusions_; }
  // The skipped lines of the selected file, as the list shows them.
  QWidget* montreIgnorees();
  // The keyboard shortcuts, as Aide > Raccourcis clavier lists them.
  QDialog* montreRaccourcis();

 signals:
  void affichageMisAJour();

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  static constexpr int messageMs = 15000;  // how long the status bar keeps an export's message

  void construitMenus();
  QWidget* construitFichiers();
  QWidget* construitVues();
  void rafraichit();
  void remplitFichiers();
  void remplitSynthese();
  void remplitGraphiques();
  void changeFiltre();
  void changeOrdre();
  void renomme(int ligne, const QString& texte);
  void choisitFichier(bool parUtilisateur);
  void ajusteListeFichiers();
  void ouvreDialogue();
  void exporteAvecDialogue(const QString& titre, const QString& filtre, const QString& extension,
                           bool (FenetreProgres::*exporte)(const QString&));
  void signaleExport(bool reussi, const QString& chemin);
  Montre montre() const;
  QChartView* vueCourante() const;
  int fichierChoisi() const;
  bool parApprenant() const;
  std::vector<std::size_t> fichiersMontres() const;
  void garde();

  ListeFichiers liste_;
  ModeleSeries* modele_;
  FiltreSeries* filtre_;
  SurveillanceFichiers* surveillance_;

  QTableWidget* tableFichiers_ = nullptr;
  QComboBox* choixOrdre_ = nullptr;
  QPushButton* boutonIgnorees_ = nullptr;
  QPushButton* retirer_ = nullptr;
  QPushButton* annuler_ = nullptr;
  BarreFiltres* barre_ = nullptr;
  QLabel* message_ = nullptr;
  QTabWidget* onglets_ = nullptr;
  QChart* graphiqueNotes_ = nullptr;
  QChart* graphiqueRapidite_ = nullptr;
  QChartView* vueNotes_ = nullptr;
  QChartView* vueRapidite_ = nullptr;
  QLabel* videNotes_ = nullptr;
  QLabel* videRapidite_ = nullptr;
  Legende* legende_ = nullptr;
  QTableView* tableSeries_ = nullptr;
  QTableWidget* tableSynthese_ = nullptr;
  VueConfusions* confusions_ = nullptr;  // follows the journals of the files open
  std::size_t pointsNotes_ = 0, pointsRapidite_ = 0;
  std::vector<GroupeCourbe> groupes_;  // as the legend lists them
  std::optional<QString> misEnAvant_;            // the key of the group picked out
  std::optional<std::filesystem::path> filtreApprenant_;  // the learner the filter keeps
  bool remplissage_ = false;  // the file table is being filled: its edits are not the user's
};
