#include "OrdreEnFond.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "Serie.h"
#include "Systeme.h"

namespace {
// Thrown inside the shuffle when it is told to stop.
struct Arret {};

// The clock as the background shuffle reads it: a reading equal to the
// previous one is followed by a wait, so that the processor is left to the
// start meanwhile (spinning cost it 6 ms of 50). The draws still see every
// millisecond of the clock, as a spinning shuffle does: after a change was
// seen, the first wait lasts until shortly before the next change is due
// (`avantLaSuivante` after it), and the waits after that are a tenth of a
// millisecond each, so about three wake-ups per millisecond instead of ten.
// A change is seen at most a tenth of a millisecond plus a wake-up late, and
// that lateness does not add up from one millisecond to the next.
class HorlogeAttentive : public Systeme {
 public:
  static constexpr std::chrono::microseconds avantLaSuivante{900};
  static constexpr std::chrono::microseconds pas{100};

  HorlogeAttentive(Systeme& s, const std::atomic<bool>& arret) : s_(s), arret_(arret) {}
  std::int64_t msUtcDuJour() override {
    if (arret_) throw Arret{};  // its order is no longer wanted
    const std::int64_t ms = s_.msUtcDuJour();
    const auto maintenant = s_.monotone();
    if (lu_ && ms == precedent_) {
      const auto court = maintenant + pas;
      s_.dormirJusqua(changement_ ? std::max(*changement_ + avantLaSuivante, court) : court);
    } else if (lu_) {
      changement_ = maintenant;
    }
    lu_ = true;
    precedent_ = ms;
    return ms;
  }
  HeureLocale heureLocale() override { return s_.heureLocale(); }
  std::chrono::nanoseconds monotone() override { return s_.monotone(); }
  void dormir(int ms) override { s_.dormir(ms); }
  void dormirJusqua(std::chrono::nanoseconds echeance) override { s_.dormirJusqua(echeance); }
  void traiteMessages() override {}  // never from this thread
  FormatsRegionaux formats() override { return s_.formats(); }
  void messageSimple(const std::string&) override {}
  void boiteErreur(const std::string&) override {}

 private:
  Systeme& s_;
  const std::atomic<bool>& arret_;
  bool lu_ = false;
  std::int64_t precedent_ = 0;
  std::optional<std::chrono::nanoseconds> changement_;  // when the reading was last seen to change
};
}  // namespace

OrdreEnFond::OrdreEnFond(Systeme& s, std::int32_t count)
    : s_(s), count_(count), fil_([p = p_, &s, count] {
        // At the lowest priority as well: the order is needed at the first
        // question only.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        HorlogeAttentive horloge(s, p->arret);
        EtatSerie e;
        bool arrete = false;
        try {
          permute(e, horloge, count);
        } catch (const Arret&) {
          arrete = true;
        }
        std::lock_guard<std::mutex> l(p->m);
        if (!arrete) p->melange = e;
        p->fini = !arrete;
        p->termine = true;
        p->cv.notify_all();
      }) {}

OrdreEnFond::~OrdreEnFond() {
  p_->arret = true;
  if (fil_.joinable()) fil_.join();
}

void OrdreEnFond::donne(EtatSerie& e) {
  const auto limite = s_.monotone() + borne;
  std::unique_lock<std::mutex> l(p_->m);
  // Short real slices: a virtual clock moved past the limit ends the wait.
  while (!p_->fini && s_.monotone() < limite) p_->cv.wait_for(l, std::chrono::milliseconds(1));
  if (p_->fini) {
    e.ordre = p_->melange.ordre;
    e.rang = p_->melange.rang;
    return;
  }
  // Stopped before its next draw; it is waited for, within the same bound
  // again, so that the two do not draw at once (the generator is one for the
  // program). Past that (it was preempted in the middle of a draw), the
  // order is drawn anyway: each draw reseeds from the clock right before it,
  // so at worst one draw takes a mixed seed and the order stays a
  // permutation.
  p_->arret = true;
  const auto limiteArret = s_.monotone() + borne;
  while (!p_->termine && s_.monotone() < limiteArret) p_->cv.wait_for(l, std::chrono::milliseconds(1));
  l.unlock();
  permute(e, s_, count_);
}
