#include "OrdreEnFond.h"

#include <sys/resource.h>
#include <unistd.h>

#include "Serie.h"
#include "Systeme.h"

namespace {
// The clock as the background shuffle reads it: a reading equal to the
// previous one is followed by a wait of a tenth of a millisecond. The draws
// still see every millisecond of the clock, as a spinning shuffle does, but
// the processor is left to the start meanwhile (spinning cost it 6 ms of 50).
class HorlogeAttentive : public Systeme {
 public:
  explicit HorlogeAttentive(Systeme& s) : s_(s) {}
  std::int64_t msUtcDuJour() override {
    const std::int64_t ms = s_.msUtcDuJour();
    if (lu_ && ms == precedent_) s_.dormirJusqua(s_.monotone() + std::chrono::microseconds(100));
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
  bool lu_ = false;
  std::int64_t precedent_ = 0;
};
}  // namespace

OrdreEnFond::OrdreEnFond(Systeme& s, std::int32_t count)
    : fil_([this, &s, count] {
        // At the lowest priority as well: the order is needed at the first
        // question only.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        HorlogeAttentive horloge(s);
        permute(melange_, horloge, count);
      }) {}

OrdreEnFond::~OrdreEnFond() {
  if (fil_.joinable()) fil_.join();
}

void OrdreEnFond::donne(EtatSerie& e) {
  if (fil_.joinable()) fil_.join();
  e.ordre = melange_.ordre;
  e.rang = melange_.rang;
}
