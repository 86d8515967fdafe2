// The end of the program: the end is requested, the window goes, the MIDI
// output is silenced and closed; a second run does nothing more.
#include <gtest/gtest.h>

#include <memory>

#include "DemandeFin.h"
#include "EnregistreurMidi.h"
#include "FinProgramme.h"
#include "EnPlace.h"
#include "SystemeVirtuel.h"
#include "TForm1.h"
#include "Umidi.h"

namespace {
class FinProgramme : public testing::Test {
 protected:
  void SetUp() override {
    creeMidi();
    fenetre = std::make_unique<TForm1>();
    fenetre->show();
  }

  SystemeVirtuel sys;
  const SystemeInstalle installe{sys};
  const FinNonDemandee finNonDemandee;
  EnregistreurEnPlace enregistreur;
  EnregistreurMidi* enr = &*enregistreur;
  std::unique_ptr<TForm1> fenetre;
};

TEST_F(FinProgramme, TheWindowGoesAndTheOutputIsSilencedThenClosed) {
  Midi->Envoie(0x7F4590);  // a Note On left sounding (45 hex = the A)
  ASSERT_EQ(enr->notesTenues(), 1);

  termineProgramme(fenetre);

  EXPECT_TRUE(finDemandee()) << "nothing starts to play any more";
  EXPECT_EQ(fenetre, nullptr);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(Midi, nullptr);
  EXPECT_EQ(enr->notesTenues(), 0) << "no note left sounding";
  EXPECT_FALSE(enr->ouvert());
  EXPECT_EQ(enr->fermetures, 1);
}

TEST_F(FinProgramme, ASecondRunDoesNothingMore) {
  termineProgramme(fenetre);
  const auto messages = enr->messages.size();
  termineProgramme(fenetre);
  EXPECT_EQ(enr->fermetures, 1);
  EXPECT_EQ(enr->messages.size(), messages);
}
}  // namespace
