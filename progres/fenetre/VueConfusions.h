#pragma once
// The confusions view: from the answers journals of the files open, a 24 × 24
// table of keys asked (rows) against keys answered (columns, and the
// give-ups), drawn as a heat map of each row's shares with the right answers
// on the diagonal set apart; a click (or Enter) on a cell lists its
// questions. Beside it, the kinds of wrong answer per learner and for the
// class, and per key asked the right first answers, give-ups and times,
// weakest first, with the change from the first to the second half of the
// period.
//
// The journals are read and counted on a worker (CalculConfusions): the view
// says "Calcul…" meanwhile and keeps showing the last counts. It follows the
// journals through SurveillanceFichiers: the trainer appends to a journal in
// place, so only the new rows are read.
#include <QWidget>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

#include "CalculConfusions.h"

class GrilleConfusions;
class ModeleConfusions;
class QCheckBox;
class QLabel;
class QListWidget;
class QTableWidget;
class SurveillanceFichiers;

class VueConfusions : public QWidget {
  Q_OBJECT
 public:
  // A file open in the window: a results file (its journal beside it) or a journal.
  struct Source {
    std::filesystem::path fichier;
    std::string apprenant;
  };

  explicit VueConfusions(QWidget* parent = nullptr);
  ~VueConfusions() override;

  // The files open in the window, in its order; their journals are read and followed.
  void montre(const std::vector<Source>& sources);
  // The window's filters.
  void filtre(const FiltreReponses& f);
  // Counts again when a journal changed since it was read; true when one did.
  bool verifie();

  bool exportePng(const QString& chemin);
  bool exporteSvg(const QString& chemin);

  // What it shows, for its tests and benchmark.
  const Confusions& confusions() const { return resultat_.confusions; }
  bool calculEnCours() const { return calcul_->enCours(); }
  CalculConfusions& calcul() { return *calcul_; }
  GrilleConfusions* grille() const { return grille_; }
  ModeleConfusions* modele() const { return modele_; }
  QTableWidget* tableParentes() const { return parentes_; }
  QTableWidget* tableTons() const { return tons_; }
  QListWidget* questions() const { return questions_; }
  QLabel* message() const { return message_; }
  QLabel* etat() const { return etat_; }
  QCheckBox* enParts() const { return enParts_; }

 signals:
  // The counts of the latest request are shown.
  void misAJour();

 private:
  void demande();
  void recoit();
  void remplitMessage();
  void remplitParentes();
  void remplitTons();
  void listeQuestions(const QModelIndex& cellule);

  std::vector<Source> sources_;
  FiltreReponses filtre_;
  ResultatCalcul resultat_;  // what is shown
  bool reverifier_ = false;  // a journal may have changed while the worker counted
  CalculConfusions* calcul_;
  SurveillanceFichiers* surveillance_;
  ModeleConfusions* modele_;
  QLabel* message_;
  QLabel* etat_;
  QCheckBox* enParts_;
  GrilleConfusions* grille_;
  QListWidget* questions_;
  QTableWidget* parentes_;
  QTableWidget* tons_;
};
