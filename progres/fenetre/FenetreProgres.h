#pragma once
// The companion's window: the open results files and their learners, the
// grade and reflection-time charts, the table of series, the summary per
// learner, exercise and level, and the exports. It reads each file again
// when its folder changes (the trainer replaces the file by a rename).
#include <QMainWindow>
#include <QTimer>
#include <filesystem>
#include <vector>

#include "FichierOuvert.h"

class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class ModeleSeries;
class VueConfusions;
class FiltreSeries;
class Systeme;

class FenetreProgres : public QMainWindow {
  Q_OBJECT
 public:
  explicit FenetreProgres(const OptionsLecture& options, QWidget* parent = nullptr);
  ~FenetreProgres() override;

  // Adds files (a file already open is not added twice) and shows them.
  void ouvre(const std::vector<std::filesystem::path>& fichiers);
  // Reads again the files that changed on disk; true when one did.
  bool verifie();

  bool exporteCsv(const QString& chemin);
  bool exportePng(const QString& chemin);
  bool exporteSvg(const QString& chemin);

  // What the window shows, for its tests and its benchmark.
  const std::vector<FichierOuvert>& fichiers() const { return fichiers_; }
  std::size_t pointsNotes() const { return pointsNotes_; }
  std::size_t pointsRapidite() const { return pointsRapidite_; }
  QChartView* vueNotes() const { return vueNotes_; }
  QChartView* vueRapidite() const { return vueRapidite_; }
  QTableView* tableSeries() const { return tableSeries_; }
  QTableWidget* tableSynthese() const { return tableSynthese_; }
  QTableWidget* tableFichiers() const { return tableFichiers_; }
  QComboBox* choixOrdre() const { return choixOrdre_; }
  QComboBox* choixExercice() const { return choixExercice_; }
  QComboBox* choixNiveau() const { return choixNiveau_; }
  QLabel* message() const { return message_; }
  QTabWidget* onglets() const { return onglets_; }
  VueConfusions* vueConfusions() const { return confusions_; }
  // The skipped lines of the selected file, as the list shows them.
  QWidget* montreIgnorees();

 signals:
  void affichageMisAJour();

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void construitMenus();
  QWidget* construitFichiers();
  QWidget* construitFiltres();
  void relit(FichierOuvert& f);
  void surveille();
  void rafraichit();
  void remplitFichiers();
  void remplitSynthese();
  void remplitGraphiques();
  void changeFiltre();
  void changeOrdre();
  void ouvreDialogue();
  void exporteAvecDialogue(const QString& titre, const QString& filtre, bool (FenetreProgres::*exporte)(const QString&));
  QChartView* vueCourante() const;
  int fichierChoisi() const;

  OptionsLecture options_;
  std::vector<FichierOuvert> fichiers_;
  ModeleSeries* modele_;
  FiltreSeries* filtre_;
  QFileSystemWatcher* surveillance_;
  QTimer attente_;  // gathers the bursts of changes a rename makes

  QTableWidget* tableFichiers_ = nullptr;
  QComboBox* choixOrdre_ = nullptr;
  QPushButton* boutonIgnorees_ = nullptr;
  QComboBox* choixExercice_ = nullptr;
  QComboBox* choixNiveau_ = nullptr;
  QCheckBox* depuisActif_ = nullptr;
  QCheckBox* jusquaActif_ = nullptr;
  QDateEdit* depuis_ = nullptr;
  QDateEdit* jusqua_ = nullptr;
  QLabel* message_ = nullptr;
  QTabWidget* onglets_ = nullptr;
  QChart* graphiqueNotes_ = nullptr;
  QChart* graphiqueRapidite_ = nullptr;
  QChartView* vueNotes_ = nullptr;
  QChartView* vueRapidite_ = nullptr;
  QTableView* tableSeries_ = nullptr;
  QTableWidget* tableSynthese_ = nullptr;
  VueConfusions* confusions_ = nullptr;  // follows the journals of the files open
  std::size_t pointsNotes_ = 0, pointsRapidite_ = 0;
  bool remplissage_ = false;  // the file table is being filled: its edits are not the user's
};

// The whole program with a window: the toolkit, the window with the files, the loop.
// ordreRegion: the order of the dates of the user's regional formats.
int lanceFenetreProgres(int argc, char** argv, const std::vector<std::filesystem::path>& fichiers, Systeme& s,
                        std::optional<OrdreDate> ordreRegion);
