#include "EcrivainJournal.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <system_error>

#include "Journal.h"
#include "SchemaJournal.h"

EcrivainJournal::EcrivainJournal(std::filesystem::path chemin)
    : chemin_(std::move(chemin)), fil_([this] { boucle(); }) {}

EcrivainJournal::~EcrivainJournal() {
  {
    const std::lock_guard verrou(mutex_);
    fin_ = true;
  }
  travail_.notify_one();
  fil_.join();
}

void EcrivainJournal::ajoute(EvenementReponse e) {
  {
    const std::lock_guard verrou(mutex_);
    file_.push_back(std::move(e));
  }
  travail_.notify_one();
}

void EcrivainJournal::attendVide() {
  std::unique_lock verrou(mutex_);
  fait_.wait(verrou, [this] { return file_.empty() && !enCours_; });
}

bool EcrivainJournal::horsService() {
  const std::lock_guard verrou(mutex_);
  return horsService_;
}

std::vector<std::int64_t> EcrivainJournal::durees() {
  const std::lock_guard verrou(mutex_);
  return durees_;
}

namespace {
// The journal open for writing and its INSERT, prepared once.
struct Ecriture {
  JournalOuvert ouvert;
  std::optional<InsertionJournal> insertion;
};
}  // namespace

void EcrivainJournal::boucle() {
  // Below the window's and the sound's threads: a write can always wait for
  // them, on a machine with few cores too. (On Linux, nice applies to the thread.)
  setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
  Ecriture ecriture;    // opened with the first event
  bool ouvert = false;  // the journal was opened (or tried)
  bool enPanne = false;  // this thread's copy of horsService_
  std::vector<EvenementReponse> lot;
  std::unique_lock verrou(mutex_);
  for (;;) {
    travail_.wait(verrou, [this] { return fin_ || !file_.empty(); });
    if (file_.empty()) break;  // fin_ asked, everything written
    // Everything waiting goes in one transaction.
    lot.assign(std::make_move_iterator(file_.begin()), std::make_move_iterator(file_.end()));
    file_.clear();
    enCours_ = true;
    verrou.unlock();

    const auto debut = std::chrono::steady_clock::now();
    std::optional<std::string> echec;
    if (!enPanne) {
      if (!ouvert) {
        ouvert = true;
        std::error_code ec;
        std::filesystem::create_directories(chemin_.parent_path(), ec);
        ecriture.ouvert = ouvreJournalEcriture(chemin_);
        echec = ecriture.ouvert.erreur;
        if (!echec) {
          ecriture.insertion.emplace(ecriture.ouvert.base);
          if (!*ecriture.insertion) echec = ecriture.ouvert.base.erreur();
        }
      }
      if (!echec && !ecriture.insertion->ecritLot(lot)) echec = ecriture.ouvert.base.erreur();
      if (echec) {
        // Told once per run; the series goes on, the events are dropped.
        journal("journal des réponses non écrit : " + chemin_.string() + " : " + *echec);
        enPanne = true;
        ecriture.insertion.reset();
        ecriture.ouvert = JournalOuvert();  // a file that is not ours stays untouched, and closed
      }
    }
    const auto duree = std::chrono::steady_clock::now() - debut;
    lot.clear();

    verrou.lock();
    if (durees_.size() < maxDurees) durees_.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(duree).count());
    if (enPanne) horsService_ = true;
    enCours_ = false;
    if (file_.empty()) fait_.notify_all();
  }
  fait_.notify_all();
}
