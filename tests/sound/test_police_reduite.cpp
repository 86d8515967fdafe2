// The soundfont seen with the piano's preset alone: the preset resolved
// through the reduced hydra is the one of the whole file, nothing else is
// left, and FluidSynth renders it sample for sample as from the whole file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DossierTemporaire.h"
#include "FonctionsFluide.h"
#include "LecteurPolice.h"
#include "PoliceReduite.h"

namespace {
using Octets = std::vector<unsigned char>;
const char* const noms[] = {"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
const std::size_t tailles[] = {38, 4, 10, 4, 22, 4, 10, 4, 46};

unsigned lis16(const unsigned char* p) { return p[0] | p[1] << 8u; }
unsigned lis32(const unsigned char* p) { return lis16(p) | lis16(p + 2) << 16u; }
void ajoute16(Octets& v, unsigned x) {
  v.push_back(static_cast<unsigned char>(x));
  v.push_back(static_cast<unsigned char>(x >> 8));
}
void ajoute32(Octets& v, unsigned x) {
  ajoute16(v, x & 0xFFFF);
  ajoute16(v, x >> 16);
}
void ajouteNom(Octets& v, const std::string& nom) {
  for (std::size_t i = 0; i < 20; ++i) v.push_back(i < nom.size() ? static_cast<unsigned char>(nom[i]) : 0);
}

// A soundfont's hydra described as the file holds it, indices and all.
struct Zone {
  std::vector<std::pair<unsigned, unsigned>> gens;  // operator, amount
  std::vector<unsigned> mods;                       // one distinct value each, written in every field
};
struct Entete {  // a preset (programme, banque) or an instrument (neither)
  std::string nom;
  unsigned programme = 0, banque = 0;
  std::vector<Zone> zones;
};
struct Echantillon {
  std::string nom;
  unsigned debut, fin, lien, type;
};
struct Modele {
  std::vector<Entete> presets, instruments;
  std::vector<Echantillon> echantillons;
};

// The nine chunks of a hydra (the body of its LIST, after "pdta").
Octets hydreDe(const Modele& m) {
  std::vector<Octets> t(9);
  auto entetes = [&](const std::vector<Entete>& es, std::size_t h, std::size_t bag, std::size_t gen, std::size_t mod,
                     bool preset) {
    for (std::size_t i = 0; i <= es.size(); ++i) {
      const Entete fin{preset ? "EOP" : "EOI", 0, 0, {}};
      const Entete& e = i < es.size() ? es[i] : fin;
      ajouteNom(t[h], e.nom);
      if (preset) ajoute16(t[h], e.programme), ajoute16(t[h], e.banque);
      ajoute16(t[h], static_cast<unsigned>(t[bag].size() / 4));
      if (preset) ajoute32(t[h], 0), ajoute32(t[h], 0), ajoute32(t[h], 0);
      for (const Zone& z : e.zones) {
        ajoute16(t[bag], static_cast<unsigned>(t[gen].size() / 4));
        ajoute16(t[bag], static_cast<unsigned>(t[mod].size() / 10));
        for (auto [o, a] : z.gens) ajoute16(t[gen], o), ajoute16(t[gen], a);
        for (unsigned v : z.mods)
          for (int k = 0; k < 5; ++k) ajoute16(t[mod], v);
      }
    }
    ajoute16(t[bag], static_cast<unsigned>(t[gen].size() / 4));
    ajoute16(t[bag], static_cast<unsigned>(t[mod].size() / 10));
    ajoute32(t[gen], 0);
    for (int k = 0; k < 5; ++k) ajoute16(t[mod], 0);
  };
  entetes(m.presets, 0, 1, 3, 2, true);
  entetes(m.instruments, 4, 5, 7, 6, false);
  for (std::size_t i = 0; i <= m.echantillons.size(); ++i) {
    const Echantillon fin{"EOS", 0, 0, 0, 0};
    const Echantillon& e = i < m.echantillons.size() ? m.echantillons[i] : fin;
    ajouteNom(t[8], e.nom);
    for (unsigned v : {e.debut, e.fin, e.debut + 8, e.fin - 8, 44100u}) ajoute32(t[8], v);
    t[8].push_back(60), t[8].push_back(0);
    ajoute16(t[8], e.lien), ajoute16(t[8], e.type);
  }
  Octets h;
  for (std::size_t i = 0; i < 9; ++i) {
    h.insert(h.end(), noms[i], noms[i] + 4);
    ajoute32(h, static_cast<unsigned>(t[i].size()));
    h.insert(h.end(), t[i].begin(), t[i].end());
  }
  return h;
}

// A hydra's tables, located.
std::map<std::string, std::pair<const unsigned char*, std::size_t>> tables(const Octets& h) {
  std::map<std::string, std::pair<const unsigned char*, std::size_t>> t;
  for (std::size_t pos = 0, i = 0; i < 9; ++i) {
    const unsigned taille = lis32(&h.at(pos + 4));
    t[noms[i]] = {h.data() + pos + 8, taille / tailles[i]};
    pos += 8 + taille;
  }
  return t;
}

// The preset bank:programme of a hydra with every index followed: its zones'
// generators and modulators, its instruments' zones in full, their samples'
// headers and the names of the samples they link to. Equal texts: the same
// preset, whatever the numbering.
std::string resolu(const Octets& h, unsigned banque, unsigned programme) {
  auto t = tables(h);
  auto r = [&](const std::string& n, std::size_t i) {
    const std::size_t k = static_cast<std::size_t>(std::find(std::begin(noms), std::end(noms), n) - std::begin(noms));
    return t[n].first + i * tailles[k];
  };
  std::string s;
  auto zones = [&](const std::string& hdr, const std::string& bag, const std::string& gen, const std::string& mod,
                   std::size_t i, std::size_t ndx, auto&& lien) {
    for (unsigned b = lis16(r(hdr, i) + ndx); b < lis16(r(hdr, i + 1) + ndx); ++b) {
      s += "{";
      for (unsigned g = lis16(r(bag, b)); g < lis16(r(bag, b + 1)); ++g) {
        const unsigned o = lis16(r(gen, g)), a = lis16(r(gen, g) + 2);
        s += std::to_string(o) + "=";
        if (!lien(o, a)) s += std::to_string(a) + " ";
      }
      for (unsigned m = lis16(r(bag, b) + 2); m < lis16(r(bag, b + 1) + 2); ++m)
        s += "m" + std::to_string(lis16(r(mod, m))) + " ";
      s += "}";
    }
  };
  auto nom = [&](const std::string& n, std::size_t i) {
    return std::string(reinterpret_cast<const char*>(r(n, i)), strnlen(reinterpret_cast<const char*>(r(n, i)), 20));
  };
  auto echantillon = [&](unsigned i) {
    const unsigned char* e = r("shdr", i);
    s += nom("shdr", i) + "[" + std::to_string(lis32(e + 20)) + "," + std::to_string(lis32(e + 24)) + " type " +
         std::to_string(lis16(e + 44));
    if ((lis16(e + 44) & 14) != 0) s += " lie " + nom("shdr", lis16(e + 42));
    s += "] ";
  };
  for (std::size_t i = 0; i + 1 < t["phdr"].second; ++i) {
    if (lis16(r("phdr", i) + 20) != programme || lis16(r("phdr", i) + 22) != banque) continue;
    s += nom("phdr", i) + ":";
    zones("phdr", "pbag", "pgen", "pmod", i, 24, [&](unsigned o, unsigned a) {
      if (o != 41) return false;
      s += nom("inst", a) + "<";
      zones("inst", "ibag", "igen", "imod", a, 20, [&](unsigned o2, unsigned a2) {
        if (o2 != 53) return false;
        echantillon(a2);
        return true;
      });
      s += ">";
      return true;
    });
  }
  return s;
}

// Two pianos (a layer of two instruments, one with a global zone; a stereo
// pair linked both ways), an organ sharing a sample with the piano, drums.
Modele exemple() {
  Modele m;
  m.echantillons = {{"orgue", 0, 100, 0, 1},  {"pianoG", 100, 300, 2, 4}, {"pianoD", 300, 500, 1, 2},
                    {"aigu", 500, 600, 0, 1}, {"caisse", 600, 700, 0, 1}, {"seul", 700, 800, 5, 1}};
  m.instruments = {{"Orgue", 0, 0, {{{{53, 0}}, {1}}, {{{43, 0x7F00}, {53, 3}}, {}}}},
                   {"Caisse", 0, 0, {{{{53, 4}}, {}}}},
                   {"Piano",
                    0,
                    0,
                    {{{{48, 7}}, {2, 3}},
                     {{{43, 0x3C00}, {53, 1}}, {4}},
                     {{{43, 0x3C00}, {53, 2}}, {}},
                     {{{43, 0x7F3D}, {53, 3}}, {}}}},
                   {"Corps", 0, 0, {{{{53, 5}}, {5}}}}};
  m.presets = {{"Orgue", 16, 0, {{{{41, 0}}, {}}}},
               {"Piano", 0, 0, {{{{17, 3}}, {6}}, {{{43, 0x7F00}, {41, 2}}, {7}}, {{{41, 3}}, {}}}},
               {"Batterie", 0, 128, {{{{41, 1}}, {}}}}};
  return m;
}

TEST(PoliceReduite, KeepsThePresetAsItIsAndNothingElse) {
  const Octets source = hydreDe(exemple());
  const auto reduite = hydreReduite(source, 0, 0);
  ASSERT_TRUE(reduite);
  EXPECT_EQ(resolu(*reduite, 0, 0), resolu(source, 0, 0));
  EXPECT_NE(resolu(source, 0, 0).find("lie pianoD"), std::string::npos);  // the check reaches the links
  auto t = tables(*reduite);
  EXPECT_EQ(t["phdr"].second, 2u);  // the piano and the terminal record
  EXPECT_EQ(t["inst"].second, 3u);  // Piano, Corps, terminal
  EXPECT_EQ(t["shdr"].second, 5u);  // pianoG, pianoD, aigu, seul, terminal
  EXPECT_EQ(resolu(*reduite, 128, 0), "");
  EXPECT_EQ(resolu(*reduite, 0, 16), "");
}

TEST(PoliceReduite, RefusesWhatItCannotFollow) {
  struct Cas {
    const char* quoi;
    std::function<void(Modele&)> modele;
    std::function<void(Octets&)> octets;
  };
  const std::vector<Cas> cas{
      {"no such preset", [](Modele& m) { m.presets[1].programme = 1; }, {}},
      {"an instrument past the table", [](Modele& m) { m.presets[1].zones[2].gens[0].second = 4; }, {}},
      {"a sample past the table", [](Modele& m) { m.instruments[2].zones[1].gens[1].second = 9; }, {}},
      {"a table cut short", {}, [](Octets& h) { h.resize(h.size() - 3); }},
      {"a chunk out of order", {}, [](Octets& h) { std::memcpy(h.data(), "pbag", 4); }},
      {"the preset's zones past the bag table",
       {},
       [](Octets& h) {  // the next preset's bag index
         auto* p = const_cast<unsigned char*>(tables(h).at("phdr").first) + 38 * 2 + 24;
         p[0] = 0xFF;
       }},
  };
  for (const Cas& c : cas) {
    Modele m = exemple();
    if (c.modele) c.modele(m);
    Octets h = hydreDe(m);
    if (c.octets) c.octets(h);
    EXPECT_FALSE(hydreReduite(h, 0, 0)) << c.quoi;
  }
}

// A file: header, an INFO list, the samples, the hydra, and one more chunk
// of odd length after it (with its pad byte).
Octets fichierDe(const Octets& hydre) {
  auto chunk = [](Octets& v, const char* id, const Octets& corps) {
    v.insert(v.end(), id, id + 4);
    ajoute32(v, static_cast<unsigned>(corps.size()));
    v.insert(v.end(), corps.begin(), corps.end());
    if (corps.size() % 2 != 0) v.push_back(0);
  };
  auto liste = [&](const char* type, const Octets& corps) {
    Octets l(type, type + 4);
    l.insert(l.end(), corps.begin(), corps.end());
    return l;
  };
  Octets info, echantillons(1600), fin{1, 2, 3, 4, 5};
  chunk(info, "ifil", {2, 0, 1, 0});
  for (std::size_t i = 0; i < echantillons.size(); ++i) echantillons[i] = static_cast<unsigned char>(i * 7);
  Octets sdta;
  chunk(sdta, "smpl", echantillons);
  Octets corps;
  chunk(corps, "LIST", liste("INFO", info));
  chunk(corps, "LIST", liste("sdta", sdta));
  chunk(corps, "LIST", liste("pdta", hydre));
  chunk(corps, "fini", fin);
  Octets f;
  chunk(f, "RIFF", liste("sfbk", corps));
  return f;
}

struct Fichier {
  explicit Fichier(const std::filesystem::path& p) : f(std::fopen(p.c_str(), "rb")) {}
  ~Fichier() {
    if (f != nullptr) std::fclose(f);
  }
  std::FILE* f;
};

TEST(VuePolice, ReadsTheFileWithItsHydraReplaced) {
  const Octets hydre = hydreDe(exemple());
  const Octets entier = fichierDe(hydre);
  const Octets attendu = fichierDe(*hydreReduite(hydre, 0, 0));
  DossierTemporaire d;
  ecritOctets(d.chemin / "p.sf2", std::string(entier.begin(), entier.end()));
  const Fichier f(d.chemin / "p.sf2");
  const auto v = vueReduite(f.f, 0, 0);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->taille(), attendu.size());
  // Every piece of the view, from every place: across the RIFF size, into and
  // out of the new hydra, in the chunk after it.
  for (const std::uint64_t n : {1u, 3u, 64u, 1000u}) {
    for (std::uint64_t pos = 0; pos + n <= attendu.size(); pos += n == 1 ? 1 : 5) {
      Octets lu(n);
      ASSERT_TRUE(v->lis(f.f, pos, lu.data(), n)) << pos << "+" << n;
      ASSERT_TRUE(std::equal(lu.begin(), lu.end(), attendu.begin() + static_cast<std::ptrdiff_t>(pos)))
          << pos << "+" << n;
    }
  }
  Octets un(1);
  EXPECT_FALSE(v->lis(f.f, attendu.size(), un.data(), 1));
  // Not reduced: a file that is not a soundfont, one without the preset, one
  // whose RIFF size does not cover its hydra.
  ecritOctets(d.chemin / "texte", "RIFF, but not a soundfont");
  EXPECT_FALSE(vueReduite(Fichier(d.chemin / "texte").f, 0, 0));
  EXPECT_FALSE(vueReduite(f.f, 0, 5));
  Octets court = entier;
  court[4] = 100, court[5] = court[6] = court[7] = 0;
  ecritOctets(d.chemin / "court.sf2", std::string(court.begin(), court.end()));
  EXPECT_FALSE(vueReduite(Fichier(d.chemin / "court.sf2").f, 0, 0));
  EXPECT_TRUE(vueReduite(Fichier(d.chemin / "p.sf2").f, 0, 0));
}

// The piano from a soundfont through the loader and from the whole file:
// FluidSynth renders the same samples, and knows no other preset.
TEST(LecteurPiano, RendersThePianoAsTheWholeFileDoes) {
  ASSERT_TRUE(chargementFluide()) << chargementFluide().pourquoi;
  int essayees = 0;
  for (const char* chemin : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    if (access(chemin, R_OK) != 0) continue;
    ++essayees;
    struct Rendu {
      std::vector<float> son;
      bool autrePreset = false;
    };
    auto rends = [&](bool piano) {
      fluid_settings_t* s = fluide().new_fluid_settings();
      fluide().fluid_settings_setint(s, "synth.dynamic-sample-loading", 1);
      fluid_synth_t* synth = fluide().new_fluid_synth(s);
      if (piano) fluide().fluid_synth_add_sfloader(synth, nouveauLecteurPiano(s));
      const int id = fluide().fluid_synth_sfload(synth, chemin, 0);
      Rendu r;
      EXPECT_EQ(fluide().fluid_synth_program_select(synth, 0, id, banquePiano, programmePiano), FLUID_OK);
      r.autrePreset = fluide().fluid_synth_program_select(synth, 1, id, 0, 1) == FLUID_OK;
      // The lowest and highest notes the program plays, and some between.
      for (const int note : {30, 34, 49, 60, 69, 72, 90, 98}) {
        fluide().fluid_synth_noteon(synth, 0, note, 100);
        for (const int trames : {13230, 8820}) {  // 300 ms held, 200 ms of release
          const std::size_t debut = r.son.size();
          r.son.resize(debut + 2 * static_cast<std::size_t>(trames));
          fluide().fluid_synth_write_float(synth, trames, r.son.data() + debut, 0, 2, r.son.data() + debut, 1, 2);
          fluide().fluid_synth_noteoff(synth, 0, note);
        }
      }
      fluide().delete_fluid_synth(synth);
      fluide().delete_fluid_settings(s);
      return r;
    };
    const Rendu entier = rends(false), piano = rends(true);
    EXPECT_TRUE(entier.autrePreset) << chemin;
    EXPECT_FALSE(piano.autrePreset) << chemin;
    EXPECT_GT(*std::max_element(piano.son.begin(), piano.son.end()), 0.01f) << chemin;
    EXPECT_TRUE(piano.son == entier.son) << chemin;
  }
  if (essayees == 0) GTEST_SKIP() << "no soundfont";
}
}  // namespace
