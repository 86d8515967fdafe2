#pragma once
// One row of the answers journal (Réponses.sqlite beside the results file):
// one event of one question. Shared by the trainer, which writes it, and the
// companion, which reads it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class GenreEvenement : std::uint8_t { question, juste, fausse, abandon, reecoute };

// The names stored in the journal and written in its CSV export, in the enum's order.
constexpr std::array<std::string_view, 5> nomsEvenements{"question", "juste", "fausse", "abandon", "reecoute"};
constexpr std::string_view nomEvenement(GenreEvenement g) { return nomsEvenements[static_cast<std::size_t>(g)]; }
std::optional<GenreEvenement> evenementNomme(std::string_view nom);

struct EvenementReponse {
  std::string serie;           // the series' start: local date-time with its UTC offset
  std::int32_t question = 0;   // the question's number in its series, from 1
  std::int32_t exercice = 0;
  std::int32_t niveau = 0;
  std::int32_t tonDemande = 0;  // 1..24, as the answer buttons number the keys
  GenreEvenement genre = GenreEvenement::question;
  std::int32_t tonRepondu = 0;           // 1..24 for a right or wrong answer, 0 otherwise
  std::optional<std::int64_t> tempsMs;   // since the question began to wait; none when it was not waiting
  std::string date;                      // the event's local date-time with its UTC offset
};
