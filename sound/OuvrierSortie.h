#pragma once
// The output's worker (FilSortie.h): its state (EtatSortie.h, changed only by
// a row of its table, only on this thread) and the queue of its owner's
// requests. The owner posts and waits, bounded, on the services' clock; the
// worker takes the requests one at a time, in order, and runs every call that
// may block (a search, an open, a close, a cork) with the lock released.
//
// Lock: m_ guards the queue, the request counters, and the published state
// (etat_, depuis_, nom_). Either side holds it only for a few assignments, a
// push or pop of the queue and a notify: never across a call into the output
// (FluidSynth, libpulse, ALSA), the search, a stderr line, or the clock.
// What the worker alone touches (the output, the instrument, the list while
// it searches, the rule of the sample clock) needs no lock: the list passes
// to the owner with the state leaving recherche, and the output comes to the
// worker inside its request.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Diagnostic.h"
#include "EtatSortie.h"
#include "FilSortie.h"
#include "RegleSortie.h"

class SortieAudio;

// What the owner asks, and the events each becomes (EtatSortie.h).
enum class Requete {
  confie,    // an audio output handed over: confiee or confieeFermee
  figure,    // a figure starts: an examination, then ouvre (the owner waits)
  approche,  // a figure may follow: likewise, nobody waits
  examen,    // an examination now (the owner waits)
  fin,       // fin
  abandon,   // nobody waits for the worker any more: delai at the search's
             // end, else fin
};

class OuvrierSortie {
 public:
  // With a list: the worker searches it first (recherche); else it starts
  // with no output (sansSortie).
  OuvrierSortie(ServicesSortie services, ReglagesFil reglages, std::optional<ListePeripheriques> liste);

  // The worker's thread: runs until finie.
  void tourne();

  // --- for the owner's thread ---
  // Posts r (with the output handed over, for confie) and gives its number;
  // the same kind still waiting last in the queue is not posted twice.
  std::uint64_t poste(Requete r, std::shared_ptr<Instrument> instrument = {});
  // Posts r only while the state is closed or corked and no figure or
  // approche waits (the pointer moving over an open output costs a lock).
  void posteSiFermee(Requete r);
  // Until request n has been handled, or the clock reaches limite.
  bool attendTraitee(std::uint64_t n, std::chrono::nanoseconds limite);
  // Until pret(state), or the clock reaches limite.
  template <class Pret>
  bool attendEtat(std::chrono::nanoseconds limite, Pret pret);

  struct Vue {
    EtatSortie etat;
    std::chrono::nanoseconds depuis;  // when the last busy state was entered, on the services' clock
    std::string nom;                  // "audio pulseaudio"
  };
  Vue vue() const;
  // Once the state has left recherche: the list searched, its failed steps
  // added to diag (the worker no longer touches either).
  ListePeripheriques rendListe(Diagnostic& diag);
  // The step the search is in ("" when none).
  std::string etapeEnCours() const { return diag_.etapeEnCours(); }

  std::chrono::nanoseconds maintenant() const { return services_.horloge(); }
  void dit(const std::string& ligne) const { services_.journal(ligne); }
  // The last message or figure, in ns on the services' clock: the idle rule's.
  std::atomic<std::int64_t> activite{0};
  const std::chrono::nanoseconds debut;
  const ReglagesFil reglages;

 private:
  struct Demande {
    Requete genre = Requete::examen;
    std::uint64_t numero = 0;  // 0: the worker's own examination every `pas`
    std::shared_ptr<Instrument> instrument;
  };
  // Until pret() (called with m_ held), or the clock reaches limite.
  template <class Pret>
  bool attend(std::chrono::nanoseconds limite, Pret pret);
  Demande prochaine();
  void cherche();
  void traite(Demande& d);
  void examine();
  void passe(EvenementSortie e);
  void agit(ActionSortie a);
  void ouvre();
  void suit();
  void lache();
  std::string nomSortie() const;

  // Copies: the worker reads the clock and writes lines through them, never
  // through anything of its owner's.
  const ServicesSortie services_;

  mutable std::mutex m_;
  std::condition_variable cv_;
  std::deque<Demande> requetes_;
  std::uint64_t postees_ = 0;
  std::uint64_t traitees_ = 0;
  EtatSortie etat_;
  std::chrono::nanoseconds depuis_{0};
  std::string nom_ = "audio";

  // The worker's alone (the list until the search ends).
  ListePeripheriques liste_;
  Diagnostic diag_;  // the search's failed steps: safe to read while filled
  std::shared_ptr<Instrument> instrument_;
  SortieAudio* audio_ = nullptr;
  RegleSortie regle_;
  Diagnostic essai_;  // the last open's failed steps
};

template <class Pret>
bool OuvrierSortie::attend(std::chrono::nanoseconds limite, Pret pret) {
  for (;;) {
    const std::chrono::nanoseconds reste = limite - maintenant();
    std::unique_lock<std::mutex> l(m_);
    if (reste <= std::chrono::nanoseconds(0)) return pret();
    // Short real slices: a virtual clock that a test moves past the limit
    // ends the wait at once.
    if (cv_.wait_for(l, std::min<std::chrono::nanoseconds>(reste, std::chrono::milliseconds(10)), pret)) return true;
  }
}

template <class Pret>
bool OuvrierSortie::attendEtat(std::chrono::nanoseconds limite, Pret pret) {
  return attend(limite, [&] { return pret(etat_); });
}
