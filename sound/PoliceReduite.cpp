/*
 * Cuts a SoundFont's hydra down to one preset and presents the file as if it held only that.
 * vueReduite walks the top-level chunks to the pdta list, hydreReduite splits its body into nine
 * tables, and Reduction copies what the preset reaches: presets, then the instruments they name,
 * then the samples. That order matters, since each pass fills the list the next one walks. The
 * file itself is not rewritten: VuePolice keeps the new list in memory, and its lis joins it to
 * the file's bytes at each read. A failed check gives no result rather than a partial one.
 */
#include "PoliceReduite.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {
// The hydra's sub-chunks in their order, and the size of one record of each.
constexpr std::array<std::string_view, 9> noms{"phdr", "pbag", "pmod", "pgen", "inst", "ibag", "imod", "igen", "shdr"};
constexpr std::array<std::size_t, 9> tailles{38, 4, 10, 4, 22, 4, 10, 4, 46};
enum Table : std::size_t { phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr };

// Generators whose amount is an index: an instrument (in a preset's zone), a
// sample (in an instrument's zone).
constexpr std::uint16_t genInstrument = 41;
constexpr std::uint16_t genEchantillon = 53;
// A sample type's bits that say it is one of a linked pair or chain.
constexpr std::uint16_t typesLies = 2 | 4 | 8;

std::uint16_t lis16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t lis32(const unsigned char* p) {
  // Each byte is widened before its shift, so a top byte of 128 or more does not reach the sign
  // bit of an int.
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
// Keeps the low 16 bits only; termine checks afterwards that the table counts fitted.
void ecris16(unsigned char* p, std::size_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void ecris32(unsigned char* p, std::uint64_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// One table of the source hydra, and the table being written.
struct Source {
  // Points into the caller's hydra, which must outlive the Reduction.
  const unsigned char* p = nullptr;
  std::size_t n = 0;  // records, the terminal one included
};

class Reduction {
 public:
  explicit Reduction(const std::array<Source, 9>& s) : src_(s) {
    // -1 marks a record not kept so far; numero replaces it with the new number.
    nouvelInstrument_.assign(s[inst].n, -1);
    nouvelEchantillon_.assign(s[shdr].n, -1);
  }

  bool fais(int banque, int programme) {
    bool trouve = false;
    // Stops before the terminal record. hydreReduite guarantees at least one record per table, so
    // n - 1 cannot wrap here or in termine.
    for (std::size_t i = 0; i + 1 < src_[phdr].n; ++i) {
      const unsigned char* r = rec(phdr, i);
      if (lis16(r + 20) != programme || lis16(r + 22) != banque) continue;
      trouve = true;
      if (!copieEntete(phdr, i, 24, pbag, pgen, pmod, genInstrument)) return false;
    }
    if (!trouve || !termine(phdr, 24, pbag, pgen, pmod)) return false;
    // The instruments, in the order the preset first named them.
    for (std::size_t k = 0; k < instruments_.size(); ++k) {
      // Copying an instrument numbers samples only, so instruments_ does not grow during this
      // walk.
      if (!copieEntete(inst, instruments_[k], 20, ibag, igen, imod, genEchantillon)) return false;
    }
    if (!termine(inst, 20, ibag, igen, imod)) return false;
    // The samples linked to those kept are kept too (the list grows as it is
    // walked), so that every link still names its pair; a link past the
    // table, already broken in the file, becomes 0.
    for (std::size_t k = 0; k < echantillons_.size(); ++k) {
      const unsigned char* r = rec(shdr, echantillons_[k]);
      // The result can be ignored: a link that gets no number is written as 0 in the next loop.
      if ((lis16(r + 44) & typesLies) != 0) numeroEchantillon(lis16(r + 42));
    }
    // Copied only once the list is complete, because a sample may link to one numbered after it.
    // If samples 7 and 9 are a pair and only 7 was named, 7 becomes 0, 9 becomes 1, and each
    // copy's link is rewritten to the other's new number.
    for (const std::size_t e : echantillons_) {
      auto& t = ajoute(shdr, rec(shdr, e));
      unsigned char* copie = t.data() + t.size() - tailles[shdr];
      if ((lis16(copie + 44) & typesLies) == 0) continue;
      const std::size_t lien = lis16(copie + 42);
      ecris16(copie + 42, lien + 1 < src_[shdr].n ? static_cast<std::size_t>(nouvelEchantillon_[lien]) : 0);
    }
    ajoute(shdr, rec(shdr, src_[shdr].n - 1));
    return true;
  }

  std::vector<unsigned char> corps() const {
    std::vector<unsigned char> c;
    for (std::size_t t = 0; t < noms.size(); ++t) {
      c.insert(c.end(), noms[t].begin(), noms[t].end());
      const std::size_t debut = c.size();
      // Room for the size, reached by offset since growing the vector may move its bytes.
      c.resize(debut + 4);
      ecris32(c.data() + debut, sortie_[t].size());
      c.insert(c.end(), sortie_[t].begin(), sortie_[t].end());
    }
    return c;
  }

 private:
  const unsigned char* rec(std::size_t t, std::size_t i) const { return src_[t].p + i * tailles[t]; }
  std::size_t compte(std::size_t t) const { return sortie_[t].size() / tailles[t]; }
  // The new record is the last tailles[t] bytes of the returned table, where callers patch it. A
  // pointer taken there holds only until the next append to the same table.
  std::vector<unsigned char>& ajoute(std::size_t t, const unsigned char* r) {
    sortie_[t].insert(sortie_[t].end(), r, r + tailles[t]);
    return sortie_[t];
  }

  // Header i of table `t` (a preset or an instrument, its bag index at byte
  // `ndx`) copied with its zones, their generators and modulators; the
  // generator `lien` names a record to keep and is renumbered.
  bool copieEntete(std::size_t t, std::size_t i, std::size_t ndx, std::size_t bag, std::size_t gen, std::size_t mod,
                   std::uint16_t lien) {
    if (i + 1 >= src_[t].n) return false;
    // A header stores only its first zone; the next header's index ends the range. Indexes 5 and 8
    // mean zones 5, 6 and 7, and equal indexes mean none.
    const std::size_t premier = lis16(rec(t, i) + ndx), dernier = lis16(rec(t, i + 1) + ndx);
    // dernier must itself be a record, because the loop reads bag b + 1 to find where zone b ends.
    if (premier > dernier || dernier >= src_[bag].n) return false;
    auto& h = ajoute(t, rec(t, i));
    // The count before this header's zones are added is the index of its first one: with 3 bags
    // already written, it gets 3.
    ecris16(h.data() + h.size() - tailles[t] + ndx, compte(bag));
    for (std::size_t b = premier; b < dernier; ++b) {
      const std::size_t g0 = lis16(rec(bag, b)), g1 = lis16(rec(bag, b + 1));
      const std::size_t m0 = lis16(rec(bag, b) + 2), m1 = lis16(rec(bag, b + 1) + 2);
      if (g0 > g1 || g1 >= src_[gen].n || m0 > m1 || m1 >= src_[mod].n) return false;
      auto& z = ajoute(bag, rec(bag, b));
      // Same rule for the zone: its generators and modulators start at the present ends of their
      // tables.
      ecris16(z.data() + z.size() - 4, compte(gen));
      ecris16(z.data() + z.size() - 2, compte(mod));
      for (std::size_t g = g0; g < g1; ++g) {
        auto& v = ajoute(gen, rec(gen, g));
        unsigned char* copie = v.data() + v.size() - 4;
        if (lis16(copie) != lien) continue;
        const int n = lien == genInstrument ? numeroInstrument(lis16(copie + 2)) : numeroEchantillon(lis16(copie + 2));
        // A zone naming the terminal record or one past the table makes the whole reduction fail,
        // as no valid number could replace it.
        if (n < 0) return false;
        ecris16(copie + 2, static_cast<std::size_t>(n));
      }
      for (std::size_t m = m0; m < m1; ++m) ajoute(mod, rec(mod, m));
    }
    return true;
  }

  // The terminal header (its bag index at `ndx`), bag, generator and modulator.
  bool termine(std::size_t t, std::size_t ndx, std::size_t bag, std::size_t gen, std::size_t mod) {
    // The terminal records close the last ranges, so their indexes are the final counts. This must
    // follow every copieEntete on the same tables.
    auto& h = ajoute(t, rec(t, src_[t].n - 1));
    ecris16(h.data() + h.size() - tailles[t] + ndx, compte(bag));
    auto& z = ajoute(bag, rec(bag, src_[bag].n - 1));
    ecris16(z.data() + z.size() - 4, compte(gen));
    ecris16(z.data() + z.size() - 2, compte(mod));
    ajoute(gen, rec(gen, src_[gen].n - 1));
    ajoute(mod, rec(mod, src_[mod].n - 1));
    // Indexes are 16 bits wide and counts only grow, so this one check at the end also covers
    // every index written earlier.
    return compte(bag) <= 0xFFFF && compte(gen) <= 0xFFFF && compte(mod) <= 0xFFFF;
  }

  // The new number of an instrument or sample, given one the first time it is named.
  int numeroInstrument(std::size_t ancien) { return numero(ancien, src_[inst].n, nouvelInstrument_, instruments_); }
  int numeroEchantillon(std::size_t ancien) { return numero(ancien, src_[shdr].n, nouvelEchantillon_, echantillons_); }
  // Numbers follow the order of first mention: old records 7, 3, 7 give 0, 1, 0, and ordre holds
  // 7, 3.
  static int numero(std::size_t ancien, std::size_t n, std::vector<int>& nouveau, std::vector<std::size_t>& ordre) {
    if (ancien + 1 >= n) return -1;  // the terminal record, or past it
    if (nouveau[ancien] < 0) {
      nouveau[ancien] = static_cast<int>(ordre.size());
      ordre.push_back(ancien);
    }
    return nouveau[ancien];
  }

  std::array<Source, 9> src_;
  std::array<std::vector<unsigned char>, 9> sortie_;
  std::vector<int> nouvelInstrument_, nouvelEchantillon_;
  std::vector<std::size_t> instruments_, echantillons_;
};

bool lisA(std::FILE* f, std::uint64_t pos, unsigned char* dest, std::uint64_t n) {
  // Each read seeks first, so none depends on where the previous one left the stream.
  if (n == 0) return true;
  return fseeko(f, static_cast<off_t>(pos), SEEK_SET) == 0 && std::fread(dest, 1, n, f) == n;
}

std::uint64_t tailleDe(std::FILE* f) {
  // A failure gives size 0, which makes vueReduite stop at its first chunk.
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  const off_t t = ftello(f);
  return t < 0 ? 0 : static_cast<std::uint64_t>(t);
}
}  // namespace

std::optional<std::vector<unsigned char>> hydreReduite(const std::vector<unsigned char>& hydre, int banque,
                                                       int programme) {
  std::array<Source, 9> s{};
  std::size_t pos = 0;
  for (std::size_t t = 0; t < noms.size(); ++t) {
    if (hydre.size() - pos < 8 || std::memcmp(hydre.data() + pos, noms[t].data(), 4) != 0) return std::nullopt;
    const std::uint32_t taille = lis32(hydre.data() + pos + 4);
    pos += 8;
    // Whole records only, and at least the terminal one: a 76-byte phdr holds one preset and its
    // terminal.
    if (hydre.size() - pos < taille || taille % tailles[t] != 0 || taille < tailles[t]) return std::nullopt;
    s[t] = {hydre.data() + pos, taille / tailles[t]};
    pos += taille;
  }
  Reduction r(s);
  if (!r.fais(banque, programme)) return std::nullopt;
  return r.corps();
}

bool enteteSoundfont(const unsigned char* entete) {
  return std::memcmp(entete, "RIFF", 4) == 0 && std::memcmp(entete + 8, "sfbk", 4) == 0;
}

bool fichierSoundfont(const std::string& chemin) {
  std::FILE* f = std::fopen(chemin.c_str(), "rb");
  if (f == nullptr) return false;
  std::array<unsigned char, 12> entete{};
  const bool lu = std::fread(entete.data(), 1, entete.size(), f) == entete.size();
  std::fclose(f);
  return lu && enteteSoundfont(entete.data());
}

VuePolice vueEntiere(std::FILE* f) {
  VuePolice v;
  v.tailleFichier = tailleDe(f);
  // With no replaced bytes and an empty list, taille() is the file's size.
  v.debut = v.tailleFichier;
  return v;
}

std::optional<VuePolice> vueReduite(std::FILE* f, int banque, int programme) {
  VuePolice v = vueEntiere(f);
  std::array<unsigned char, 12> riff{};
  if (!lisA(f, 0, riff.data(), riff.size()) || !enteteSoundfont(riff.data())) return std::nullopt;
  // The top-level chunks, up to the hydra list.
  std::uint64_t pos = riff.size();
  std::array<unsigned char, 12> entete{};
  for (;;) {
    if (pos + entete.size() > v.tailleFichier || !lisA(f, pos, entete.data(), entete.size())) return std::nullopt;
    const std::uint64_t taille = lis32(entete.data() + 4);
    // The 8-byte header, the data, and a pad byte when the size is odd: a size of 5 takes 14
    // bytes. It is at least 8, so the walk always advances.
    const std::uint64_t longueur = 8 + taille + (taille & 1);
    if (std::memcmp(entete.data(), "LIST", 4) == 0 && std::memcmp(entete.data() + 8, "pdta", 4) == 0) {
      if (taille < 4 || pos + 8 + taille > v.tailleFichier) return std::nullopt;
      std::vector<unsigned char> hydre(taille - 4);
      if (!lisA(f, pos + 12, hydre.data(), hydre.size())) return std::nullopt;
      const auto reduite = hydreReduite(hydre, banque, programme);
      // The pad byte may be missing at the end of the file; it is then not counted.
      const std::uint64_t ancienne = std::min(longueur, v.tailleFichier - pos);
      // A RIFF size smaller than the list it should contain would wrap in the subtraction below.
      if (!reduite || lis32(riff.data() + 4) < ancienne) return std::nullopt;
      v.debut = pos;
      v.ancienne = ancienne;
      v.liste.assign({'L', 'I', 'S', 'T', 0, 0, 0, 0, 'p', 'd', 't', 'a'});
      // The size counts "pdta" but not the 8-byte header. Every record size is even, so the new
      // list needs no pad byte.
      ecris32(v.liste.data() + 4, 4 + reduite->size());
      v.liste.insert(v.liste.end(), reduite->begin(), reduite->end());
      // A RIFF size of 1000 with a 300-byte list replaced by 120 bytes becomes 820.
      v.tailleRiff = static_cast<std::uint32_t>(lis32(riff.data() + 4) - v.ancienne + v.liste.size());
      v.remplace = true;
      return v;
    }
    pos += longueur;
  }
}

bool VuePolice::lis(std::FILE* f, std::uint64_t pos, unsigned char* dest, std::uint64_t n) const {
  // Compared by subtraction, so a huge n cannot overflow pos + n.
  if (pos > taille() || n > taille() - pos) return false;
  if (!remplace) return lisA(f, pos, dest, n);
  const std::uint64_t finListe = debut + liste.size();
  // Before the list: the file, with the RIFF size changed.
  if (pos < debut) {
    const std::uint64_t k = std::min(n, debut - pos);
    if (!lisA(f, pos, dest, k)) return false;
    std::array<unsigned char, 4> r{};
    ecris32(r.data(), tailleRiff);
    for (std::uint64_t i = 4; i < 8; ++i) {
      // A read may start or end inside the size field: from pos 6, only its last two bytes are
      // patched, at dest[0] and dest[1].
      if (i >= pos && i < pos + k) dest[i - pos] = r[i - 4];
    }
    pos += k, dest += k, n -= k;
  }
  if (n > 0 && pos < finListe) {
    const std::uint64_t k = std::min(n, finListe - pos);
    std::memcpy(dest, liste.data() + (pos - debut), k);
    pos += k, dest += k, n -= k;
  }
  // Past the list, view and file positions differ by the change in length: with a 500-byte list
  // replaced by 200 bytes, view position 1250 is file position 1550.
  return n == 0 || lisA(f, pos - liste.size() + ancienne, dest, n);
}
