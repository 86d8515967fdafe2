#include "Graphiques.h"

#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

QColor couleurGroupe(std::size_t n) {
  // Distinct on white and for the common colour blindnesses (Okabe-Ito, then darker tones).
  static const QColor couleurs[] = {QColor(0, 114, 178),  QColor(213, 94, 0),  QColor(0, 158, 115),
                                    QColor(204, 121, 167), QColor(230, 159, 0), QColor(86, 180, 233),
                                    QColor(0, 0, 0),       QColor(120, 60, 0),  QColor(60, 60, 160),
                                    QColor(0, 100, 60),    QColor(150, 0, 60), QColor(100, 100, 100)};
  return couleurs[n % std::size(couleurs)];
}

std::size_t remplitGraphique(QChart& graphique, const std::vector<CourbeGroupe>& groupes, std::size_t colonnes,
                             bool avecMoyenne, const QString& titreAxe, double maximum) {
  graphique.removeAllSeries();
  for (QAbstractAxis* axe : graphique.axes()) {
    graphique.removeAxis(axe);
    delete axe;
  }
  double xmin = INFINITY, xmax = -INFINITY, ymax = maximum;
  for (const auto& g : groupes)
    for (const auto& p : g.points) {
      xmin = std::min(xmin, p.x);
      xmax = std::max(xmax, p.x);
      if (!std::isnan(p.y)) ymax = std::max(ymax, p.y);
    }
  if (!(xmin <= xmax)) xmin = xmax = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
  if (xmax - xmin < 60000) xmin -= 30000, xmax += 30000;  // one instant still shows
  const double marge = (xmax - xmin) * 0.03;               // points clear of the axes

  auto* axeX = new QDateTimeAxis;
  axeX->setFormat(xmax - xmin > 3 * 86400000.0 ? "dd/MM/yy" : "dd/MM HH:mm");
  axeX->setTitleText("Date");
  axeX->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xmin - marge)),
                 QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(xmax + marge)));
  auto* axeY = new QValueAxis;
  axeY->setTitleText(titreAxe);
  axeY->setRange(0, maximum > 0 ? maximum : std::ceil(ymax * 1.1 + 0.01));
  graphique.addAxis(axeX, Qt::AlignBottom);
  graphique.addAxis(axeY, Qt::AlignLeft);

  std::size_t dessines = 0;
  const auto ajoute = [&](QLineSeries* s) {
    graphique.addSeries(s);
    s->attachAxis(axeX);
    s->attachAxis(axeY);
  };
  for (const auto& g : groupes) {
    const auto points = reduit(g.points, xmin, xmax, colonnes);
    bool premier = true;
    for (const auto& t : troncons(points)) {
      auto* s = new QLineSeries;
      s->setName(g.nom);
      s->setColor(g.couleur);
      s->setPointsVisible(true);
      s->setMarkerSize(6);
      QList<QPointF> liste;
      liste.reserve(static_cast<qsizetype>(t.size()));
      for (const auto& p : t) liste.append({p.x, p.y});
      s->replace(liste);
      dessines += t.size();
      ajoute(s);
      // One entry in the legend per group.
      if (!premier)
        for (QLegendMarker* m : graphique.legend()->markers(s)) m->setVisible(false);
      premier = false;
    }
    if (avecMoyenne) {
      const auto moyenne = reduit(moyenneMobile(g.points, largeurMoyenne), xmin, xmax, colonnes);
      if (moyenne.size() < 2) continue;
      auto* s = new QLineSeries;
      s->setName(g.nom + QString(" (moyenne sur %1)").arg(largeurMoyenne));
      QPen trait(g.couleur.darker(130), 2, Qt::DashLine);
      s->setPen(trait);
      QList<QPointF> liste;
      for (const auto& p : moyenne) liste.append({p.x, p.y});
      s->replace(liste);
      ajoute(s);
      // The title says what the dashes are: the legend keeps its room for the groups.
      for (QLegendMarker* m : graphique.legend()->markers(s)) m->setVisible(false);
    }
  }
  return dessines;
}
