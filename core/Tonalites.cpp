#include "Tonalites.h"

#include <array>

namespace {
constexpr std::array<Tonalite, nombreTonalites + 1> catalogue{{
    {"", ""},
    {"DO", "DO Majeur"},
    {"DO# ou REb", "DO# ou REb Majeur"},
    {"RE", "RE Majeur"},
    {"MIb", "MIb Majeur"},
    {"MI", "MI Majeur"},
    {"FA", "FA Majeur"},
    {"FA# ou SOLb", "FA# ou SOLb Majeur"},
    {"SOL", "SOL Majeur"},
    {"LAb", "LAb Majeur"},
    {"LA", "LA Majeur"},
    {"SIb", "LA# ou SIb Majeur"},
    {"SI ou DOb ", "SI Majeur"},
    {"DO", "DO mineur"},
    {"DO#", "DO# mineur"},
    {"RE", "RE mineur"},
    {"RE# ou MIb", "RE# ou MIb mineur"},
    {"MI", "MI mineur"},
    {"FA", "FA mineur"},
    {"FA#", "FA# mineur"},
    {"SOL", "SOL mineur"},
    {"SOL# ou LAb", "SOL# ou LAb mineur"},
    {"LA", "LA mineur"},
    {"LA# ou SIb", "LA# ou SIb mineur"},
    {"SI", "SI mineur"},
}};
}  // namespace

const Tonalite& tonalite(int cle) {
  return catalogue.at(static_cast<std::size_t>(cle >= 1 && cle <= nombreTonalites ? cle : 0));
}
