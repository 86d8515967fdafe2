/*
 * Builds the services from lambdas that capture nothing, so they depend on no owner.
 */
#include "ServicesSon.h"

#include "Journal.h"

ServicesSortie servicesDuProgramme() {
  return {[] { return std::chrono::steady_clock::now().time_since_epoch(); },
          [](const std::string& ligne) { journal(ligne); }};
}
