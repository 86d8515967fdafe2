// How long the play button takes to sound: from the click on it to the first
// Note On (the reference A), on the real clock, over many asks. The sleeps
// of the figures are skipped (they come after that Note On), everything else
// is the program's own path: the real window, the key order, the draw.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ApplicationEssai.h"
#include "Controles.h"
#include "EnPlace.h"
#include "EnregistreurMidi.h"
#include "SystemeQt.h"
#include "TForm1.h"
#include "Umidi.h"

namespace {
// The real clocks; a figure's sleeps return at once.
class SystemeSansAttente : public SystemeQt {
 public:
  void dormir(int) override {}
  void dormirJusqua(std::chrono::nanoseconds) override {}
};

double ms(std::chrono::nanoseconds d) { return std::chrono::duration<double, std::milli>(d).count(); }

double mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const auto n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
}  // namespace

int main(int argc, char** argv) {
  const ApplicationEssai app(argc, argv);
  SystemeSansAttente systemeBanc;
  const SystemeInstalle installe(systemeBanc);
  EnregistreurEnPlace enregistreur;
  EnregistreurMidi& midi = *enregistreur;
  creeMidi();
  {
    TForm1 fenetre;
    fenetre.show();
    QApplication::processEvents();

    constexpr int demandes = 480;  // twenty passes of the key order
    std::vector<double> sansMelange, avecMelange;
    for (int i = 0; i < demandes; ++i) {
      const auto ordre = fenetre.etat.ordre;
      midi.clear();
      const auto clic = systemeBanc.monotone();
      QTest::mouseClick(fenetre.BitBtn1, Qt::LeftButton);
      const auto it = std::find_if(midi.messages.begin(), midi.messages.end(),
                                   [](const MessageMidi& m) { return (m.statut & 0xF0) == 0x90 && m.donnee2 > 0; });
      if (it == midi.messages.end() || it->donnee1 != 69) {
        std::fprintf(stderr, "ask %d: no reference A\n", i);
        return 1;
      }
      const bool melange = fenetre.etat.ordre != ordre;
      (melange ? avecMelange : sansMelange).push_back(ms(it->temps - clic));
      QTest::mouseClick(fenetre.BitBtn3, Qt::LeftButton);  // back to rest
      QApplication::processEvents();
    }
    std::vector<double> tout = sansMelange;
    tout.insert(tout.end(), avecMelange.begin(), avecMelange.end());
    std::printf("click on play -> first Note On, %d asks (level 1, exercise 1)\n", demandes);
    std::printf("  all asks:               median %.3f ms, max %.3f ms\n", mediane(tout),
                *std::max_element(tout.begin(), tout.end()));
    std::printf("  without a new shuffle:  median %.3f ms (%zu asks)\n", mediane(sansMelange), sansMelange.size());
    if (!avecMelange.empty())
      std::printf("  starting a new pass:    median %.3f ms (%zu asks; the shuffle waits for the clock)\n",
                  mediane(avecMelange), avecMelange.size());
  }
  fermeMidi();
  return 0;
}
