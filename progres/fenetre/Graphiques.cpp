/*
 * Rebuilds a chart over time from groups of points. remplitGraphique clears the old series and
 * axes, measures the extent of the data, sets up a date axis and a value axis with round ticks,
 * then draws each group as one line series per piece returned by troncons, with a dashed moving
 * average on request. What is drawn is thinned by reduit, while tooltips and averages work from
 * the full points.
 */
#include "Graphiques.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPen>
#include <QToolTip>
#include <QCursor>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>

#include "Formats.h"

QColor couleurGroupe(std::size_t n) {
  // Okabe-Ito first (safe for the common colour blindnesses), then darker
  // and lighter tones chosen apart from them and from the grey of the rest.
  static const QColor couleurs[nombreCouleurs] = {
      QColor(0, 114, 178),   QColor(213, 94, 0),    QColor(0, 158, 115),  QColor(204, 121, 167), QColor(230, 159, 0),
      QColor(86, 180, 233),  QColor(0, 0, 0),       QColor(135, 86, 146), QColor(190, 0, 50),    QColor(141, 182, 0),
      QColor(136, 45, 23),   QColor(31, 58, 147),   QColor(184, 134, 11),  QColor(249, 147, 121), QColor(0, 0, 128),
      QColor(194, 178, 128), QColor(179, 68, 108),  QColor(220, 211, 0),  QColor(101, 69, 34),   QColor(127, 127, 0),
      QColor(255, 105, 180), QColor(0, 206, 209),   QColor(43, 61, 38),   QColor(240, 50, 230),  QColor(70, 153, 144),
      QColor(128, 0, 0)};
  return couleurs[n % nombreCouleurs];
}

QColor couleurExercice(int exercice, int niveau) {
  // Each level starts six colours further on: level 2, exercise 3 gives (2 - 1) * 6 + 3 - 1 = 8.
  // Without max, a negative result would wrap to a huge index in the cast.
  return couleurGroupe(static_cast<std::size_t>(std::max(0, (niveau - 1) * 6 + exercice - 1)));
}

QColor couleurEstompee() { return QColor(205, 205, 205); }

double pasRond(double maximum, int marques) {
  // Written as a negation so that NaN is caught along with zero and negative values, for which
  // log10 gives no usable power.
  if (!(maximum > 0)) return 1;
  const double brut = maximum / marques;
  const double puissance = std::pow(10.0, std::floor(std::log10(brut)));
  // For a maximum of 20 and 5 steps, brut is 4 and puissance 1, so 5 is the first candidate large
  // enough. The 1e-9 slack keeps a rounding error in brut from pushing an exact step up to the
  // next one.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * puissance >= brut * (1 - 1e-9)) return m * puissance;
  return 10 * puissance;
}

namespace {

constexpr double jourMs = 86400000.0;

// The date axis: ticks at noon of whole days (the labels show the date only,
// and noon stays on its day across a change of summer time), as many days
// apart; a short span goes by whole hours.
void bornesDates(QDateTimeAxis& axe, double xmin, double xmax) {
  const QDateTime debut = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xmin));
  const QDateTime fin = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xmax));
  if (xmax - xmin > 2 * jourMs) {
    QDateTime a(debut.date(), QTime(12, 0));
    // The first tick may not come after the first point: data starting at 09:00 gets noon of the
    // day before.
    if (a > debut) a = a.addDays(-1);
    // daysTo compares dates only, so one day is added to cover an end later than noon. From noon
    // on 1 March to 18:00 on the 10th, jours is 10, pas is 2 and the last tick is noon on the
    // 11th.
    const qint64 jours = a.daysTo(fin) + 1;
    int marques = 6;
    const auto pas = static_cast<qint64>(std::ceil(static_cast<double>(jours) / (marques - 1)));
    axe.setFormat(formatDate());
    axe.setTickCount(marques);
    axe.setRange(a, a.addDays(pas * (marques - 1)));
  } else {
    QDateTime a(debut.date(), QTime(debut.time().hour(), 0));
    // Hours are rounded up, with one more as margin. From 10:20 to 12:30, a is 10:00 and heures is
    // 3 + 1 = 4, which gives 5 ticks one hour apart, up to 14:00.
    const qint64 heures = (a.secsTo(fin) + 3599) / 3600 + 1;
    const int marques = static_cast<int>(std::min<qint64>(7, std::max<qint64>(2, heures + 1)));
    // Division rounded up, so that the steps together cover at least heures.
    const auto pas = std::max<qint64>(1, (heures + marques - 2) / (marques - 1));
    axe.setFormat(formatDate() + " HH:mm");
    axe.setTickCount(marques);
    axe.setRange(a, a.addSecs(3600 * pas * (marques - 1)));
  }
}

// The text of the point of a group nearest in time to where the pointer is.
QString infoPres(const CourbeGroupe& g, double x) {
  // Starts past the end, so a group without points yields an empty text. At equal distance the
  // earlier point wins.
  std::size_t meilleur = g.points.size();
  double ecart = INFINITY;
  for (std::size_t i = 0; i < g.points.size(); ++i)
    if (const double e = std::abs(g.points[i].x - x); e < ecart) ecart = e, meilleur = i;
  return meilleur < g.points.size() && g.info ? g.info(meilleur) : QString();
}

}  // namespace

std::size_t remplitGraphique(QChart& graphique, const std::vector<CourbeGroupe>& groupes, std::size_t colonnes,
                             bool avecMoyenne, const QString& titreAxe, double maximum,
                             std::optional<std::size_t> misEnAvant) {
  graphique.removeAllSeries();
  for (QAbstractAxis* axe : graphique.axes()) {
    // removeAxis hands ownership back to the caller, so the axis must be deleted here or it would
    // leak.
    graphique.removeAxis(axe);
    delete axe;
  }
  graphique.legend()->hide();
  double xmin = INFINITY, xmax = -INFINITY, ymax = maximum;
  for (const auto& g : groupes)
    for (const auto& p : g.points) {
      xmin = std::min(xmin, p.x);
      xmax = std::max(xmax, p.x);
      // A point without a value still widens the date range above, but has no say in the height.
      if (!std::isnan(p.y)) ymax = std::max(ymax, p.y);
    }
  if (!(xmin <= xmax)) return 0;  // nothing to show: no axes on an arbitrary clock

  auto* axeX = new QDateTimeAxis;
  axeX->setTitleText("Date");
  bornesDates(*axeX, xmin, xmax);
  auto* axeY = new QValueAxis;
  axeY->setTitleText(titreAxe);
  // A positive maximum fixes the scale whatever the data; otherwise the largest value sets it.
  const double haut = maximum > 0 ? maximum : ymax;
  const double pas = pasRond(haut, 5);
  // The top is the first multiple of pas at or above haut: 7.3 gives a step of 2 and a top of 8.
  // When haut is 0, max keeps one step so that the range isn't empty.
  const double sommet = std::max(pas, std::ceil(haut / pas - 1e-9) * pas);
  axeY->setRange(0, sommet);
  axeY->setTickCount(static_cast<int>(std::lround(sommet / pas)) + 1);
  axeY->setLabelFormat(pas >= 1 ? "%.0f" : pas >= 0.1 ? "%.1f" : "%.2f");
  graphique.addAxis(axeX, Qt::AlignBottom);
  graphique.addAxis(axeY, Qt::AlignLeft);

  // The group picked out is drawn last, on top of the others.
  std::vector<std::size_t> ordre;
  // An empty optional differs from every index, so with no group picked out they all go in here,
  // in their given order.
  for (std::size_t i = 0; i < groupes.size(); ++i)
    if (i != misEnAvant) ordre.push_back(i);
  if (misEnAvant && *misEnAvant < groupes.size()) ordre.push_back(*misEnAvant);

  std::size_t dessines = 0;
  const auto ajoute = [&](QLineSeries* s) {
    graphique.addSeries(s);
    s->attachAxis(axeX);
    s->attachAxis(axeY);
  };
  for (std::size_t i : ordre) {
    const auto& g = groupes[i];
    const bool estompe = misEnAvant && i != *misEnAvant;
    const QColor couleur = estompe ? couleurEstompee() : g.couleur;
    // The hover handlers run long after this call, when the caller's groups may be gone, so they
    // share one copy of the group. It is freed with the last series that holds it.
    const auto partage = std::make_shared<CourbeGroupe>(g);
    const auto points = reduit(g.points, xmin, xmax, colonnes);
    for (const auto& t : troncons(points)) {
      auto* s = new QLineSeries;
      s->setName(g.nom);
      QPen trait(couleur, misEnAvant && !estompe ? 3 : 1);
      s->setPen(trait);
      s->setPointsVisible(true);
      s->setMarkerSize(misEnAvant && !estompe ? 8 : 6);
      QList<QPointF> liste;
      liste.reserve(static_cast<qsizetype>(t.size()));
      for (const auto& p : t) liste.append({p.x, p.y});
      s->replace(liste);
      dessines += t.size();
      ajoute(s);
      QObject::connect(s, &QLineSeries::hovered, s, [partage](const QPointF& p, bool dessus) {
        if (dessus)
          QToolTip::showText(QCursor::pos(), infoPres(*partage, p.x()));
        else
          QToolTip::hideText();
      });
    }
    if (avecMoyenne && !estompe) {
      // Averaged over the full points and only then thinned; the other way round, the window would
      // span thinned points instead of successive series.
      const auto moyenne = reduit(moyenneMobile(g.points, largeurMoyenne), xmin, xmax, colonnes);
      if (moyenne.size() < 2) continue;
      auto* s = new QLineSeries;
      s->setName(g.nom + QString(" (moyenne sur %1)").arg(largeurMoyenne));
      s->setPen(QPen(g.couleur.darker(130), 2, Qt::DashLine));
      QList<QPointF> liste;
      for (const auto& p : moyenne) liste.append({p.x, p.y});
      s->replace(liste);
      ajoute(s);
    }
  }
  return dessines;
}
