#include "Courbes.h"

#include <QDateTime>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

#include "Exercices.h"
#include "Formats.h"

namespace {

// Milliseconds since 1970 of a local date and time, for the date axis. The
// offset from UTC is looked up once per day: asking the time zone for every
// point costs more than drawing it.
class HeureAxe {
 public:
  double ms(const DateHeure& d) {
    const std::int64_t jour = d.cle() / 86400;
    if (jour != jour_) {
      jour_ = jour;
      decalage_ = QDateTime(QDate(d.annee, d.mois, d.jour), QTime(12, 0)).offsetFromUtc();
    }
    return static_cast<double>((d.cle() - decalage_) * 1000);
  }

 private:
  std::int64_t jour_ = INT64_MIN;
  int decalage_ = 0;
};

}  // namespace

Courbes courbesDe(const std::vector<FichierOuvert>& fichiers, const std::vector<std::size_t>& montres,
                  const Filtre& filtre) {
  // One group per exercise and level for one learner; one per learner for several.
  const bool classe = montres.size() > 1;
  std::map<QString, std::size_t> indices;
  std::vector<CourbeGroupe> notes, rapidites;
  std::vector<GroupeCourbe> groupes;
  std::vector<std::shared_ptr<std::vector<const SerieLue*>>> pointees;
  std::vector<std::pair<int, std::size_t>> ordre;  // exercise and level, or file, for the order of the legend
  HeureAxe axe;
  for (std::size_t f : montres) {
    const FichierOuvert& fichier = fichiers[f];
    const QString apprenant = QString::fromStdString(fichier.etiquette);
    for (const SerieLue& s : fichier.lu.series) {
      if (!filtre.garde(s)) continue;
      const QString cle = classe ? QString::fromStdString(fichier.chemin.string())
                                 : QString("exercice %1 niveau %2").arg(s.exercice).arg(s.niveau);
      auto [it, nouveau] = indices.try_emplace(cle, notes.size());
      if (nouveau) {
        const QString nom = classe ? apprenant : qs(exercice(s.exercice).libelle) + ", " + qs(niveau(s.niveau).libelle);
        const QColor couleur = classe ? couleurGroupe(fichier.couleur) : couleurExercice(s.exercice, s.niveau);
        // The series behind the points, for their tooltips; the charts are
        // drawn again whenever a file is read again.
        pointees.push_back(std::make_shared<std::vector<const SerieLue*>>());
        const auto info = [series = pointees.back(), apprenant](std::size_t i) {
          const SerieLue& p = *(*series)[i];
          return apprenant + "\n" + qs(exercice(p.exercice).libelle) + ", " + qs(niveau(p.niveau).libelle) + "\n" +
                 dateHeureLocale(p.quand) + "\nNote : " +
                 (p.note ? noteCoupee(p.note) + " /20" : QStringLiteral("pas de notation")) +
                 (p.rapidite ? "\nRéflexion moyenne : " + nombreLocal(*p.rapidite, 2) + " s" : QString());
        };
        notes.push_back({nom, couleur, {}, info});
        rapidites.push_back({nom, couleur, {}, info});
        groupes.push_back({nom, couleur, cle});
        ordre.emplace_back(classe ? static_cast<int>(f) : (s.niveau - 1) * 6 + s.exercice, notes.size() - 1);
      }
      const double x = axe.ms(s.quand);
      notes[it->second].points.push_back({x, s.note ? *s.note : std::nan("")});
      rapidites[it->second].points.push_back({x, s.rapidite ? *s.rapidite : std::nan("")});
      pointees[it->second]->push_back(&s);
    }
  }
  // The legend in a fixed order: the files', or the exercises'.
  std::sort(ordre.begin(), ordre.end());
  Courbes c;
  for (const auto& [rang, i] : ordre) {
    c.notes.push_back(std::move(notes[i]));
    c.rapidites.push_back(std::move(rapidites[i]));
    c.groupes.push_back(groupes[i]);
  }
  return c;
}
