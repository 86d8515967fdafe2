#include "CalageSon.h"

#include <algorithm>
#include <cmath>

CalageSon::CalageSon(const Reglages& r, std::chrono::nanoseconds origine)
    : r_(r), toleranceEch_(echantillons(r.tolerance)), decalage_(-echantillons(origine)) {}

double CalageSon::echantillons(std::chrono::nanoseconds t) const {
  return r_.frequence * std::chrono::duration<double>(t).count();
}

void CalageSon::observe(std::int64_t rendus, std::chrono::nanoseconds maintenant) {
  double lu = static_cast<double>(rendus) - echantillons(maintenant);
  if (!lu_) {
    lu_ = true;
    decalage_ = lu;
    lectures_.push_back({maintenant, lu});
    dernierBon_ = precedente_ = maintenant;
    rendusPrecedents_ = rendus;
    return;
  }
  // Away for longer than the buffer lasts: the output ran dry, and what is
  // rendered from now on is heard that much later. Earlier readings no longer
  // count. This reading finds the buffer empty where the driver's calls
  // otherwise find it full but for the last call's samples: counted as such.
  if (maintenant - precedente_ > r_.tampon) {
    lectures_.clear();
    lu += std::max(0.0, echantillons(r_.tampon) - static_cast<double>(rendus - rendusPrecedents_));
  }
  precedente_ = maintenant;
  rendusPrecedents_ = rendus;
  // The last reading in line with the offset: until the offset follows a
  // lower reading, a message is placed by the offset from before it.
  if (lu >= decalage_ - toleranceEch_) dernierBon_ = maintenant;

  lectures_.push_back({maintenant, lu});
  while (lectures_.size() > 1 && lectures_.front().quand < maintenant - r_.fenetre) lectures_.pop_front();
  double plusHaute = lu;
  for (const Lecture& l : lectures_) plusHaute = std::max(plusHaute, l.decalage);
  // A rise of the offset (the output caught up) takes back what a drop gave.
  chute_ = std::max(0.0, chute_ + decalage_ - plusHaute);
  decalage_ = plusHaute;
  if (chute_ > toleranceEch_) {
    // Notes placed after the output fell behind, by the offset from before,
    // were heard that much late: the rest of their figure follows them.
    // Without such a note the figure keeps its grid on the new offset.
    if (attaqueUne_ && derniereAttaque_ > dernierBon_) glissement_ += std::llround(chute_);
    chute_ = 0;
  }
}

void CalageSon::nouvelleFigureSi(std::chrono::nanoseconds envoi) {
  if (envoiUn_ && envoi - dernierEnvoi_ > r_.finFigure) {
    glissement_ = 0;
    chute_ = 0;
    attaqueUne_ = false;
  }
}

std::int64_t CalageSon::echeance(std::chrono::nanoseconds envoi) {
  nouvelleFigureSi(envoi);
  return std::llround(echantillons(envoi) + decalage_) + r_.avance + glissement_;
}

void CalageSon::joue(std::chrono::nanoseconds envoi, std::int64_t debutBloc, std::chrono::nanoseconds maintenant,
                     bool attaque) {
  const std::int64_t retard = debutBloc - echeance(envoi);
  envoiUn_ = true;
  dernierEnvoi_ = envoi;
  if (!attaque) return;
  if (static_cast<double>(retard) > toleranceEch_) glissement_ += retard;
  attaqueUne_ = true;
  derniereAttaque_ = maintenant;
}
