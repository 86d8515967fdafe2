#pragma once
// The confusions view: from the answers journals of the files open, a 24 × 24
// table of keys asked (rows) against keys answered (columns, and the
// give-ups), readable as a heat map of each row's shares with the right
// answers on the diagonal set apart; a click on a cell lists its questions.
// Beside it, the kinds of wrong answer per learner and for the class, and per
// key asked the right first answers, give-ups and times, weakest first, with
// the change from the first to the second half of the period.
//
// It finds and follows the journals itself (a QFileSystemWatcher on each
// journal and its folder, gathered by a short timer): the trainer appends to
// the journal in place, so only the new rows are read.
#include <QWidget>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "Confusions.h"

class QCheckBox;
class QFileSystemWatcher;
class QLabel;
class QListWidget;
class QTableWidget;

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
  // Reads what the journals gained since; true when one changed.
  bool verifie();

  bool exportePng(const QString& chemin);
  bool exporteSvg(const QString& chemin);

  // What it shows, for its tests and benchmark.
  const Confusions& confusions() const { return confusions_; }
  QTableWidget* table() const { return table_; }
  QTableWidget* tableParentes() const { return parentes_; }
  QTableWidget* tableTons() const { return tons_; }
  QListWidget* questions() const { return questions_; }
  QLabel* message() const { return message_; }
  QCheckBox* enParts() const { return enParts_; }

 signals:
  void misAJour();

 private:
  struct Suivi {
    Source source;
    std::optional<std::filesystem::path> journal;
    JournalLu lu;
    struct Signature {
      std::uint64_t inode = 0;
      std::int64_t taille = -1, modifieNs = 0;
      bool operator==(const Signature&) const = default;
    } signature;
  };
  static Suivi::Signature signatureDe(const std::filesystem::path& p);
  void relit(Suivi& s, bool depuisLeDebut);
  void surveille();
  void calcule();
  void remplitTable();
  void remplitParentes();
  void remplitTons();
  void listeQuestions(int ligne, int colonne);
  std::vector<JournalApprenant> journaux() const;

  std::vector<Suivi> suivis_;
  FiltreReponses filtre_;
  Confusions confusions_;
  QFileSystemWatcher* surveillance_;
  QTimer attente_;
  QLabel* message_;
  QCheckBox* enParts_;
  QTableWidget* table_;
  QListWidget* questions_;
  QTableWidget* parentes_;
  QTableWidget* tons_;
};
