#pragma once
// Where a message sounds on the synthesiser's sample clock.
//
// The audio driver renders ahead of what is heard, and each of its calls
// tells how many samples had been rendered by then: rendus - frequence *
// seconds is the offset between the sample clock and the real clock. A driver
// woken late lowers one reading only (the next calls catch up at once), so the
// offset taken is the highest reading of the last `fenetre`. When the output
// really falls behind, the offset follows at once if the driver was away for
// longer than its buffer lasts (the output ran dry), else one window later
// (it could not keep up).
//
// A message is placed when its block is rendered, from its send time, the
// offset known then and the shift of its figure. The shift keeps a figure's
// rhythm as heard: a note that cannot start on time starts late, and when it
// is more than `tolerance` late the rest of its figure moves by as much; a
// smaller delay keeps the absolute grid. What was rendered before the output
// fell behind was heard on time; a note placed after, while the offset still
// held its old value, was heard late by the drop that follows: the rest of its
// figure moves with it. A figure ends at a silence of more than `finFigure`
// between two messages.
//
// Every call comes from the one thread that renders (the driver's, or the
// caller of offline rendering); nothing here locks.
#include <chrono>
#include <cstdint>
#include <deque>

class CalageSon {
 public:
  struct Reglages {
    int frequence = 44100;
    std::int64_t avance = 2048;  // samples from send to effect, ahead of the block being rendered
    std::chrono::nanoseconds tampon{std::chrono::milliseconds(46)};  // audio buffered ahead of the ear, at most
    std::chrono::nanoseconds fenetre{std::chrono::milliseconds(1000)};
    std::chrono::nanoseconds tolerance{std::chrono::milliseconds(20)};
    std::chrono::nanoseconds finFigure{std::chrono::milliseconds(1000)};  // longest silence inside a figure: 800 ms
  };

  // Until the first reading, sample 0 is the moment `origine`.
  CalageSon(const Reglages& r, std::chrono::nanoseconds origine);

  // One driver call: samples rendered so far, the real clock now.
  void observe(std::int64_t rendus, std::chrono::nanoseconds maintenant);

  // The sample at which a message sent at `envoi` is due.
  std::int64_t echeance(std::chrono::nanoseconds envoi);

  // The message sent at `envoi` takes effect in the block that starts at
  // sample `debutBloc`, rendered at `maintenant`. A note's start (`attaque`)
  // more than the tolerance late shifts the rest of its figure; a note's end
  // or a controller never does.
  void joue(std::chrono::nanoseconds envoi, std::int64_t debutBloc, std::chrono::nanoseconds maintenant,
            bool attaque);

  double decalage() const { return decalage_; }           // current offset, samples
  std::int64_t glissement() const { return glissement_; }  // current figure's shift, samples

 private:
  struct Lecture {
    std::chrono::nanoseconds quand;
    double decalage;
  };
  double echantillons(std::chrono::nanoseconds t) const;
  void nouvelleFigureSi(std::chrono::nanoseconds envoi);

  Reglages r_;
  double toleranceEch_;
  std::deque<Lecture> lectures_;  // the last window's readings, in time order
  double decalage_;
  bool lu_ = false;                       // a reading has come
  std::chrono::nanoseconds precedente_{};  // time of the previous reading
  std::int64_t rendusPrecedents_ = 0;     // and its sample count
  std::chrono::nanoseconds dernierBon_{};  // last reading within the tolerance of the offset
  double chute_ = 0;                      // drop of the offset not yet given to the shift
  std::int64_t glissement_ = 0;
  bool envoiUn_ = false;
  std::chrono::nanoseconds dernierEnvoi_{};  // send time of the last message played
  bool attaqueUne_ = false;
  std::chrono::nanoseconds derniereAttaque_{};  // when the current figure's last note start was rendered
};
