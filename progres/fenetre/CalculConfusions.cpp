#include "CalculConfusions.h"

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>
#include <stdexcept>

std::vector<JournalApprenant> ResultatCalcul::lisibles() const {
  std::vector<JournalApprenant> j;
  for (const JournalSuivi& s : journaux)
    if (s.lu && !s.lu->erreur && !s.lu->absent) j.push_back({s.apprenant, s.lu.get()});
  return j;
}

CalculConfusions::CalculConfusions(QObject* parent) : QObject(parent) {
  reveil_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (reveil_ < 0) throw std::runtime_error("eventfd");
  notificateur_ = std::make_unique<QSocketNotifier>(reveil_, QSocketNotifier::Read);
  connect(notificateur_.get(), &QSocketNotifier::activated, this, [this] {
    std::uint64_t n = 0;
    if (read(reveil_, &n, sizeof n) == sizeof n) emit pret();
  });
  fil_ = std::thread([this] { boucle(); });
}

CalculConfusions::~CalculConfusions() {
  {
    std::lock_guard verrou(mutex_);
    etat_ = Etat::arret;
    annule_ = true;
  }
  reveille_.notify_all();
  fil_.join();
  notificateur_.reset();
  close(reveil_);
}

void CalculConfusions::crochetAvantCalcul(std::function<void()> crochet) {
  std::lock_guard verrou(mutex_);
  crochet_ = std::move(crochet);
}

void CalculConfusions::demande(DemandeCalcul d) {
  {
    std::lock_guard verrou(mutex_);
    demande_ = std::move(d);
    ++generation_;
    annule_ = true;  // the one under way, if any, is stale
    resultat_.reset();  // an older result not taken yet is stale now
  }
  enCours_ = true;
  reveille_.notify_all();
}

std::optional<ResultatCalcul> CalculConfusions::prends() {
  std::lock_guard verrou(mutex_);
  if (!resultat_ || generationResultat_ != generation_) return std::nullopt;
  enCours_ = false;
  return std::exchange(resultat_, std::nullopt);
}

bool CalculConfusions::perime(std::uint64_t generation) {
  std::lock_guard verrou(mutex_);
  return generation != generation_ || etat_ == Etat::arret;
}

void CalculConfusions::boucle() {
  // Below the window's thread: on a machine with few cores, the readers
  // (started from this thread, whose priority they take) never keep the
  // window from its events. (On Linux, nice applies to the thread.)
  setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 5);
  std::unique_lock verrou(mutex_);
  for (;;) {
    reveille_.wait(verrou, [this] { return etat_ == Etat::arret || demande_; });
    if (etat_ == Etat::arret) return;
    const DemandeCalcul d = std::move(*demande_);
    demande_.reset();
    annule_ = false;
    const std::uint64_t generation = generation_;
    const std::function<void()> crochet = crochet_;
    etat_ = Etat::calcul;
    verrou.unlock();
    if (crochet) crochet();
    std::optional<ResultatCalcul> r = calcule(d, generation);
    verrou.lock();
    if (etat_ == Etat::arret) return;
    etat_ = Etat::attente;
    if (r && generation == generation_) {
      resultat_ = std::move(r);
      generationResultat_ = generation;
      const std::uint64_t un = 1;
      // Fails only when the counter is full, and then a wake-up is pending anyway.
      [[maybe_unused]] const ssize_t ecrit = write(reveil_, &un, sizeof un);
    }
  }
}

std::optional<ResultatCalcul> CalculConfusions::calcule(const DemandeCalcul& d, std::uint64_t generation) {
  ResultatCalcul r;
  r.filtre = d.filtre;
  // The rows are counted as they come: those kept from an earlier reading
  // first, the new ones while the readers read the next.
  CompteurConfusions compteur(r.filtre);
  bool enCours = true;  // the count follows the readings (none cut short by an error)
  const SuiteLecture suite = [&](const JournalLu& j, std::size_t premiere) {
    compteur.prevoit(j.reponses.capacity() - premiere);
    if (enCours) enCours = compteur.ajoute(std::span<const ReponseLue>(j.reponses).subspan(premiere), &annule_);
  };
  for (const JournalSuivi& demande : d.journaux) {
    if (perime(generation)) return std::nullopt;  // what was read so far is kept for the next request
    JournalSuivi s;
    s.apprenant = demande.apprenant;
    s.journal = demande.journal;
    const bool compte = compteur.commence(s.apprenant);
    if (s.journal) {
      s.signature = signatureDe(*s.journal);
      auto deja = lus_.find(*s.journal);
      if (deja != lus_.end() && deja->second.signature == s.signature) {
        s.lu = deja->second.lu;
        if (compte && enCours) {
          compteur.prevoit(s.lu->reponses.size());
          enCours = compteur.ajoute(s.lu->reponses, &annule_);
        }
      } else if (deja != lus_.end() && !deja->second.lu->erreur && !deja->second.lu->absent &&
                 s.signature.inode == deja->second.signature.inode &&
                 s.signature.taille >= deja->second.signature.taille) {
        // The same file, grown: only the rows written since are read. Only
        // the worker holds the journal once the window dropped its result's
        // (before the request, through the mutex); otherwise into a copy.
        std::shared_ptr<JournalLu> lu = deja->second.lu;
        if (lu.use_count() > 2) lu = std::make_shared<JournalLu>(*lu);  // the map's and this one
        if (compte && enCours) {
          compteur.prevoit(lu->reponses.capacity());  // the rows kept and those to come
          enCours = compteur.ajoute(lu->reponses, &annule_);
        }
        if (!completeJournal(*lu, *s.journal, &annule_, compte ? suite : SuiteLecture{}) && annule_)
          return std::nullopt;
        lus_[*s.journal] = {s.signature, lu};
        s.lu = std::move(lu);
      } else {
        auto lu = std::make_shared<JournalLu>(litJournal(*s.journal, &annule_, compte ? suite : SuiteLecture{}));
        if (annule_) return std::nullopt;  // a reading cut short is never kept
        lus_[*s.journal] = {s.signature, lu};
        s.lu = std::move(lu);
      }
      // Rows counted and then taken back by an error: counted again below.
      if (s.lu->erreur) enCours = false;
    }
    r.journaux.push_back(std::move(s));
  }
  if (perime(generation)) return std::nullopt;
  r.confusions = enCours ? compteur.termine() : calculeConfusions(r.lisibles(), r.filtre, &annule_);
  if (annule_) return std::nullopt;
  // Only the journals of the latest request are kept.
  std::map<std::filesystem::path, Lu> gardes;
  for (const JournalSuivi& s : r.journaux)
    if (s.journal) gardes[*s.journal] = lus_[*s.journal];
  lus_ = std::move(gardes);
  return r;
}
