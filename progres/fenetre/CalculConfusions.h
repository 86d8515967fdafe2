#pragma once
// Reads the answers journals and counts the confusions on a thread of its
// own, so that the window never waits for a long journal. The window asks
// (demande) with the journals to follow and its filters; the worker answers
// with copies it will not touch again: the journals as read (shared, const)
// and the counts. A newer request makes the one under way stale: the worker
// stops it within a few thousand rows (the reading and the counting look at
// a flag the request raises) and its result is never delivered.
//
// The rows are counted as the readers hand them over, so that the counts are
// ready soon after the last row is read (a journal that turns out unreadable
// has its rows taken back: everything is then counted again without it).
//
// The worker keeps the journals it read between requests, and reads again
// only what a journal gained since (the trainer only appends): in place when
// the window gave back its copy of the journal with its request (it shares
// the journals until then, to list a cell's questions), into a copy otherwise.
//
// States of the worker (guarded by one std::mutex, woken by one
// std::condition_variable):
//
//     (start) --> Attente --demande--> Calcul --done, still the latest--> Attente (+ result, pret())
//                    ^                   |  \--a newer request----------> Calcul (the newer one)
//                    |                   |
//                    +-------------------+--destructor--> Arret (thread joined)
//
// The result is handed to the window's thread under the mutex; the worker
// then writes to an eventfd that the object's thread (the window's) watches,
// so that no Qt object crosses threads, and that thread says pret() and takes
// the result with prends().
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Confusions.h"
#include "FichierOuvert.h"

struct JournalSuivi {
  std::string apprenant;
  std::optional<std::filesystem::path> journal;  // none: the file has no journal beside it
  std::shared_ptr<const JournalLu> lu;            // as read; null until read
  FichierOuvert::Signature signature;             // the journal when read
};

struct DemandeCalcul {
  std::vector<JournalSuivi> journaux;  // only apprenant and journal are read
  FiltreReponses filtre;
};

struct ResultatCalcul {
  std::vector<JournalSuivi> journaux;  // in the order of the request, read
  FiltreReponses filtre;
  Confusions confusions;
  std::vector<JournalApprenant> lisibles() const;  // the journals read without error
};

class QSocketNotifier;

class CalculConfusions : public QObject {
  Q_OBJECT
 public:
  explicit CalculConfusions(QObject* parent = nullptr);
  ~CalculConfusions() override;  // stops the worker after the journal it is reading

  // Starts a computation; one under way becomes stale. The window drops the
  // journals of its last result before asking, so that a grown journal is
  // completed in place rather than copied.
  void demande(DemandeCalcul d);
  // The result of the latest request, once pret() said so; nothing otherwise.
  std::optional<ResultatCalcul> prends();
  // A request not answered yet.
  bool enCours() const { return enCours_; }

  // For the tests: runs on the worker before each computation (to hold it).
  void crochetAvantCalcul(std::function<void()> crochet);

 signals:
  void pret();

 private:
  enum class Etat { attente, calcul, arret };
  void boucle();
  std::optional<ResultatCalcul> calcule(const DemandeCalcul& d, std::uint64_t generation);
  bool perime(std::uint64_t generation);

  std::mutex mutex_;
  std::condition_variable reveille_;
  Etat etat_ = Etat::attente;
  std::optional<DemandeCalcul> demande_;  // waiting to be taken by the worker
  std::uint64_t generation_ = 0;          // of the latest request
  // Raised with each request and at the end, lowered when the worker takes a
  // request, under the mutex: the reading and counting under way stop early.
  std::atomic<bool> annule_{false};
  std::optional<ResultatCalcul> resultat_;
  std::uint64_t generationResultat_ = 0;
  std::function<void()> crochet_;
  bool enCours_ = false;  // the window's thread only

  // The worker's own: journals read, by path.
  struct Lu {
    FichierOuvert::Signature signature;
    std::shared_ptr<JournalLu> lu;
  };
  std::map<std::filesystem::path, Lu> lus_;
  int reveil_ = -1;  // eventfd: the worker's "a result waits"
  std::unique_ptr<QSocketNotifier> notificateur_;
  std::thread fil_;
};
