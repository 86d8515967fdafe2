/*
 * Holds the fixed table of key texts and looks entries up by key number, with a blank entry
 * standing in for numbers out of range.
 */
#include "Tonalites.h"

#include <array>

namespace {
// A row's position is its key number, so the order must not change: estMajeur and toniqueDe
// compute from the same numbering. Row 13, DO mineur, is the first minor key and shares tonic 60
// with row 1.
constexpr std::array<Tonalite, nombreTonalites + 1> catalogue{{
    {"", "", ""},
    {"DO", "DO Majeur", "Do majeur"},
    {"DO# ou REb", "DO# ou REb Majeur", "Do dièse ou ré bémol majeur"},
    {"RE", "RE Majeur", "Ré majeur"},
    {"MIb", "MIb Majeur", "Mi bémol majeur"},
    {"MI", "MI Majeur", "Mi majeur"},
    {"FA", "FA Majeur", "Fa majeur"},
    {"FA# ou SOLb", "FA# ou SOLb Majeur", "Fa dièse ou sol bémol majeur"},
    {"SOL", "SOL Majeur", "Sol majeur"},
    {"LAb", "LAb Majeur", "La bémol majeur"},
    {"LA", "LA Majeur", "La majeur"},
    {"SIb", "LA# ou SIb Majeur", "La dièse ou si bémol majeur"},
    {"SI ou DOb ", "SI Majeur", "Si ou do bémol majeur"},
    {"DO", "DO mineur", "Do mineur"},
    {"DO#", "DO# mineur", "Do dièse mineur"},
    {"RE", "RE mineur", "Ré mineur"},
    {"RE# ou MIb", "RE# ou MIb mineur", "Ré dièse ou mi bémol mineur"},
    {"MI", "MI mineur", "Mi mineur"},
    {"FA", "FA mineur", "Fa mineur"},
    {"FA#", "FA# mineur", "Fa dièse mineur"},
    {"SOL", "SOL mineur", "Sol mineur"},
    {"SOL# ou LAb", "SOL# ou LAb mineur", "Sol dièse ou la bémol mineur"},
    {"LA", "LA mineur", "La mineur"},
    {"LA# ou SIb", "LA# ou SIb mineur", "La dièse ou si bémol mineur"},
    {"SI", "SI mineur", "Si mineur"},
}};
}  // namespace

const Tonalite& tonalite(int cle) {
  // Numbers such as 0 or 25 select blank slot 0, so at never throws here.
  return catalogue.at(static_cast<std::size_t>(cle >= 1 && cle <= nombreTonalites ? cle : 0));
}
