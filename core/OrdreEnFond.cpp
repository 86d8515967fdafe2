#include "OrdreEnFond.h"

#include "Serie.h"

OrdreEnFond::OrdreEnFond(Systeme& s, std::int32_t count)
    : fil_([this, &s, count] { permute(melange_, s, count); }) {}

OrdreEnFond::~OrdreEnFond() {
  if (fil_.joinable()) fil_.join();
}

void OrdreEnFond::donne(EtatSerie& e) {
  if (fil_.joinable()) fil_.join();
  e.ordre = melange_.ordre;
  e.rang = melange_.rang;
}
