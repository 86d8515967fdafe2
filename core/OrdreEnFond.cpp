#include "OrdreEnFond.h"

#include <sys/resource.h>
#include <unistd.h>

#include "Serie.h"

OrdreEnFond::OrdreEnFond(Systeme& s, std::int32_t count)
    : fil_([this, &s, count] {
        // The shuffle spins on the clock: at the lowest priority, it takes
        // only the time the start leaves free (draws need the clock's moves,
        // not the processor).
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        permute(melange_, s, count);
      }) {}

OrdreEnFond::~OrdreEnFond() {
  if (fil_.joinable()) fil_.join();
}

void OrdreEnFond::donne(EtatSerie& e) {
  if (fil_.joinable()) fil_.join();
  e.ordre = melange_.ordre;
  e.rang = melange_.rang;
}
