/*
 * Calls the handler and turns whatever it throws, std::exception or not, into an error box.
 */
#include "Garde.h"

#include <exception>

#include "Systeme.h"

void sousGarde(const std::function<void()>& gestionnaire) {
  try {
    gestionnaire();
  } catch (const std::exception& e) {
    systeme().boiteErreur(e.what());
  } catch (...) {
    systeme().boiteErreur("Erreur inattendue");
  }
}
