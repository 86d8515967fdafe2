// The journal rows' memory: below 4 MB from the heap, above it in blocks that
// start on a 2 MB boundary (where the system can hand out large pages); the
// rows stay as they were through every growth across that size, and a copy
// holds the same rows in memory of its own.
#include <gtest/gtest.h>

#include <cstdint>

#include "JournalLu.h"

TEST(PagesLarges, RowsKeptThroughGrowthAcrossTheThreshold) {
  LignesJournal lignes;
  const auto remplis = [&](std::size_t jusqua) {
    for (std::size_t i = lignes.size(); i < jusqua; ++i) {
      ReponseLue l;
      l.date = static_cast<std::int64_t>(i) * 7;
      l.serie = static_cast<std::int32_t>(i % 1000);
      l.question = static_cast<std::int16_t>(i % 30000);
      lignes.push_back(l);
    }
  };
  const auto verifie = [&] {
    for (std::size_t i = 0; i < lignes.size(); ++i)
      if (lignes[i].date != static_cast<std::int64_t>(i) * 7 || lignes[i].serie != static_cast<std::int32_t>(i % 1000) ||
          lignes[i].question != static_cast<std::int16_t>(i % 30000))
        return testing::AssertionFailure() << "row " << i;
    return testing::AssertionSuccess();
  };
  const std::size_t seuil = seuilPagesLarges / sizeof(ReponseLue);
  remplis(seuil / 2);  // on the heap
  EXPECT_TRUE(verifie());
  lignes.reserve(seuil * 3);  // into a large block, the rows moved
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lignes.data()) % (std::uintptr_t{2} << 20), 0u);
  EXPECT_TRUE(verifie());
  remplis(seuil * 7);  // grown again, block to block
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lignes.data()) % (std::uintptr_t{2} << 20), 0u);
  EXPECT_TRUE(verifie());
  const LignesJournal copie = lignes;
  EXPECT_NE(copie.data(), lignes.data());
  lignes.clear();
  lignes.shrink_to_fit();  // its block given back; the copy's stays
  lignes = copie;
  EXPECT_TRUE(verifie());
}
