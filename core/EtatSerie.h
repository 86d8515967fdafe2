#pragma once
// The state of one series: the run of questions from one reset of the score
// to the next. One plain struct; the window owns the one instance.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

struct EtatSerie {
  static constexpr std::int32_t vide = 100;  // marks an empty slot of ordre
  static constexpr double pasDeNote = 21;    // moyenne before the first judgement of a series

  std::int32_t ton = 0;           // key number of the current (or last) question
  std::int32_t tonique = 0;       // MIDI note of its tonic
  std::int32_t exercice = 0;      // exercise type 1..6
  std::int32_t rang = 0;          // position in ordre of the next key to take, 1..24
  std::int32_t questions = 0;     // questions asked in the series
  std::int32_t justes = 0;        // right answers
  std::int32_t fausses = 0;       // wrong answers
  std::int32_t abandons = 0;      // give-ups
  std::int32_t niveau = 0;        // 1: keys of armure3 only, 2: all keys
  std::int32_t renversement = 0;  // inversion 0..2 drawn for each question
  std::string accord;             // note string of the last figure built
  bool enattente = false;         // a question waits for its answer
  bool repondu = false;           // an answer button was pressed since the last ask
  std::array<std::int32_t, 41> ordre{};  // key order, slots 1..40 (slot 0 unused)
  double moyenne = 0;             // grade out of 20; pasDeNote means no grade yet
  double heure = 0;               // last clock reading, seconds of the local day
  double debut = 0;               // heure when the question began to wait
  double fin = 0;                 // end of the question, counted from debut
  double reflexion = 0;           // sum of fin - debut over the ended questions

  // Where the last clock reading stood: its milliseconds and the monotonic
  // clock at that moment, so that a reflection time counts the whole seconds
  // of the clock that really passed, across midnight or a clock change too.
  int heureMilli = 0;
  std::chrono::nanoseconds heureMonotone{0};
  int debutMilli = 0;
  std::chrono::nanoseconds debutMonotone{0};
};
