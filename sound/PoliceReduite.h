#pragma once
// A SoundFont file seen with one preset only. The program plays one preset
// (the piano, bank 0 program 0), yet FluidSynth builds every preset,
// instrument and zone of the file it loads, each zone with its full table of
// generators: with a General MIDI soundfont of a few hundred instruments that
// is several MB that nothing plays. The view keeps the file's bytes but for
// its hydra (the "pdta" list, the presets' and instruments' headers), which
// it replaces with one describing that preset alone: its zones, generators
// and modulators as they are, the instruments it names and the samples these
// name (and the samples linked to them), renumbered. The sample data ("sdta")
// is not touched, so every sample keeps its offsets and the preset sounds as
// it does from the whole file.
//
// The file format: a RIFF "sfbk" form whose top-level chunks are LISTs; the
// hydra's nine sub-chunks come in a fixed order (phdr pbag pmod pgen inst
// ibag imod igen shdr), each a table of fixed-size little-endian records
// ended by a terminal record.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The preset the program plays.
inline constexpr int banquePiano = 0;
inline constexpr int programmePiano = 0;

// The body of a hydra (after "pdta") keeping only the preset bank:programme,
// or nothing when the hydra is malformed or lacks that preset.
std::optional<std::vector<unsigned char>> hydreReduite(const std::vector<unsigned char>& hydre, int banque,
                                                       int programme);

// A file with its hydra list replaced: the file's bytes before `debut`, then
// `liste` (a whole LIST chunk), then the file's bytes from `debut + ancienne`.
// The RIFF header's size (bytes 4-7) follows the change.
struct VuePolice {
  std::uint64_t tailleFichier = 0;
  std::uint64_t debut = 0;     // the hydra list's place in the file
  std::uint64_t ancienne = 0;  // its length there, with its pad byte
  std::vector<unsigned char> liste;
  std::uint32_t tailleRiff = 0;
  bool remplace = false;  // else the file as it is

  std::uint64_t taille() const { return tailleFichier - ancienne + liste.size(); }
  // Copies n bytes of the view from `pos` (within taille()) into `dest`.
  bool lis(std::FILE* f, std::uint64_t pos, unsigned char* dest, std::uint64_t n) const;
};

// Whether the 12 bytes `entete` open a SoundFont file: a RIFF chunk of form
// "sfbk" ("RIFF", the chunk's size, "sfbk"), as FluidSynth itself checks.
bool enteteSoundfont(const unsigned char* entete);
// The same for the file at `chemin` (false when it cannot be read).
bool fichierSoundfont(const std::string& chemin);

// The view of the open SoundFont file `f` with one preset, or nothing when
// the file is not one this reading understands or lacks the preset.
std::optional<VuePolice> vueReduite(std::FILE* f, int banque, int programme);

// The same file seen whole (what is read when no reduced view can be made).
VuePolice vueEntiere(std::FILE* f);
