#pragma once
// Scoped stand-ins for the globals a test swaps: each guard installs its
// stand-in for its lifetime and puts back what was there, so a test that
// returns early (a failed ASSERT) leaves nothing pointing at its dead objects.
// Declare a guard after the stand-in it installs, so that it goes first.
#include <optional>
#include <string>

class Systeme;

// `s` is systeme() while the guard lives.
class SystemeInstalle {
 public:
  explicit SystemeInstalle(Systeme& s);
  ~SystemeInstalle();
  SystemeInstalle(const SystemeInstalle&) = delete;
  SystemeInstalle& operator=(const SystemeInstalle&) = delete;

 private:
  Systeme& avant_;
};

// No end requested while the guard lives, nor after it (a test's own
// demandeFin() does not reach the next test).
class FinNonDemandee {
 public:
  FinNonDemandee();
  ~FinNonDemandee();
  FinNonDemandee(const FinNonDemandee&) = delete;
  FinNonDemandee& operator=(const FinNonDemandee&) = delete;
};

// The environment variable `nom` set to `valeur` while the guard lives, then
// set back or unset as it was.
class VariableEnPlace {
 public:
  VariableEnPlace(std::string nom, const std::string& valeur);
  ~VariableEnPlace();
  VariableEnPlace(const VariableEnPlace&) = delete;
  VariableEnPlace& operator=(const VariableEnPlace&) = delete;

 private:
  std::string nom_;
  std::optional<std::string> avant_;
};
