/*
 * Guards that change global state when built and restore or clear it when destroyed.
 */
#include "EnPlace.h"

#include <cstdlib>
#include <utility>

#include "DemandeFin.h"
#include "Systeme.h"

// avant_ is initialised before the body installs s, so it holds the earlier system.
SystemeInstalle::SystemeInstalle(Systeme& s) : avant_(systeme()) { installeSysteme(s); }

SystemeInstalle::~SystemeInstalle() { installeSysteme(avant_); }

FinNonDemandee::FinNonDemandee() { annuleDemandeFin(); }

FinNonDemandee::~FinNonDemandee() { annuleDemandeFin(); }

VariableEnPlace::VariableEnPlace(std::string nom, const std::string& valeur) : nom_(std::move(nom)) {
  // Copied before setenv can invalidate the pointer; avant_ stays empty if unset.
  if (const char* v = std::getenv(nom_.c_str())) avant_ = v;
  ::setenv(nom_.c_str(), valeur.c_str(), 1);
}

VariableEnPlace::~VariableEnPlace() {
  if (avant_) {
    ::setenv(nom_.c_str(), avant_->c_str(), 1);
  } else {
    ::unsetenv(nom_.c_str());
  }
}
