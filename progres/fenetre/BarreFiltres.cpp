/*
 * Builds a row of filter widgets and turns their state into a Filtre, a learner's position and a
 * phrase in French. The choices live in the widgets alone: filtre(), apprenant() and description()
 * read them again at each call. The change() signal carries no value, so its receiver has to ask
 * for the new state. apprenants() and etendue() refill the widgets with their signals blocked, so
 * that a refresh does not pass for a choice of the user.
 */
#include "BarreFiltres.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "DateLue.h"
#include "Exercices.h"
#include "Formats.h"

namespace {
// A date edit at this value shows "—": no series, no date to show.
const QDate aucuneDate(1900, 1, 1);

// The end of a day is given as 23:59:60, one second past 23:59:59, so the day's last second comes
// before the bound.
std::int64_t cleDe(const QDate& d, bool finDeJournee) {
  return DateHeure{d.year(), d.month(), d.day(), finDeJournee ? 23 : 0, finDeJournee ? 59 : 0, finDeJournee ? 60 : 0}
      .cle();
}
}  // namespace

BarreFiltres::BarreFiltres(QWidget* parent) : QGroupBox("Filtres", parent) {
  auto* ligne = new QHBoxLayout(this);
  auto* etiquetteApprenant = new QLabel("Appre&nant :");
  choixApprenant_ = new QComboBox;
  choixApprenant_->addItem("Tous");
  etiquetteApprenant->setBuddy(choixApprenant_);
  choixApprenant_->setAccessibleName("Filtre par apprenant");
  auto* etiquetteExercice = new QLabel("E&xercice :");
  choixExercice_ = new QComboBox;
  // Zero as data stands for no filter: filtre() only keeps numbers above 0.
  choixExercice_->addItem("Tous", 0);
  for (const Exercice& e : exercices()) choixExercice_->addItem(qs(e.libelle), e.numero);
  etiquetteExercice->setBuddy(choixExercice_);
  choixExercice_->setAccessibleName("Filtre par exercice");
  auto* etiquetteNiveau = new QLabel("Ni&veau :");
  choixNiveau_ = new QComboBox;
  choixNiveau_->addItem("Tous", 0);
  for (const Niveau& n : niveaux()) choixNiveau_->addItem(qs(n.libelle), n.numero);
  etiquetteNiveau->setBuddy(choixNiveau_);

  choixNiveau_->setAccessibleName("Filtre par niveau");
  depuisActif_ = new QCheckBox("&Depuis le");
  depuis_ = new QDateEdit;
  jusquaActif_ = new QCheckBox("&Jusqu'au");
  jusqua_ = new QDateEdit;
  for (QDateEdit* d : {depuis_, jusqua_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(formatDate());
    // Qt shows the special text only when the date equals the minimum, so the minimum has to be
    // aucuneDate itself.
    d->setMinimumDate(aucuneDate);
    d->setSpecialValueText("—");
    d->setDate(aucuneDate);
  }
  // Narrow on a small screen: the lists open as wide as their longest name.
  for (QComboBox* c : {choixApprenant_, choixExercice_, choixNiveau_}) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(8);
  }
  // Copies the names to the drop-down lists, so it has to come after the three combo boxes got
  // theirs.
  for (QComboBox* c : {choixApprenant_, choixExercice_, choixNiveau_}) c->view()->setAccessibleName(c->accessibleName());
  depuisActif_->setAccessibleName("Filtrer depuis une date");
  depuis_->setAccessibleName("Première date gardée");
  jusquaActif_->setAccessibleName("Filtrer jusqu'à une date");
  jusqua_->setAccessibleName("Dernière date gardée");
  for (QWidget* w : std::initializer_list<QWidget*>{etiquetteApprenant, choixApprenant_, etiquetteExercice, choixExercice_,
                                                    etiquetteNiveau, choixNiveau_, depuisActif_, depuis_, jusquaActif_,
                                                    jusqua_})
    ligne->addWidget(w);
  ligne->addStretch(1);

  // Connected last: the filling above emits no change().
  for (QComboBox* c : {choixApprenant_, choixExercice_, choixNiveau_})
    connect(c, &QComboBox::currentIndexChanged, this, &BarreFiltres::change);
  for (QCheckBox* c : {depuisActif_, jusquaActif_}) connect(c, &QCheckBox::toggled, this, &BarreFiltres::change);
  // Without its box ticked a date filters nothing, so editing it is not announced; ticking the box
  // later is.
  connect(depuis_, &QDateEdit::dateChanged, this, [this] {
    if (depuisActif_->isChecked()) emit change();
  });
  connect(jusqua_, &QDateEdit::dateChanged, this, [this] {
    if (jusquaActif_->isChecked()) emit change();
  });
}

void BarreFiltres::apprenants(const QStringList& noms, std::optional<std::size_t> garde) {
  const QSignalBlocker b(choixApprenant_);
  choixApprenant_->clear();
  choixApprenant_->addItem("Tous");
  choixApprenant_->addItems(noms);
  // "Tous" holds index 0, so positions shift by one: with 5 names, garde 2 selects index 3, while
  // garde 5 or none falls back to "Tous".
  choixApprenant_->setCurrentIndex(garde && *garde < static_cast<std::size_t>(noms.size()) ? 1 + static_cast<int>(*garde)
                                                                                           : 0);
}

void BarreFiltres::etendue(const std::optional<QDate>& premiere, const std::optional<QDate>& derniere) {
  const QSignalBlocker b1(depuis_), b2(jusqua_);
  // A date whose box is ticked is the user's bound and stays; only an idle one follows the series.
  if (!depuisActif_->isChecked()) depuis_->setDate(premiere.value_or(aucuneDate));
  if (!jusquaActif_->isChecked()) jusqua_->setDate(derniere.value_or(aucuneDate));
}

Filtre BarreFiltres::filtre() const {
  Filtre f;
  if (const int e = choixExercice_->currentData().toInt(); e > 0) f.exercice = e;
  if (const int n = choixNiveau_->currentData().toInt(); n > 0) f.niveau = n;
  // A ticked box still showing "—" sets no bound.
  if (depuisActif_->isChecked() && depuis_->date() != aucuneDate) f.debut = cleDe(depuis_->date(), false);
  if (jusquaActif_->isChecked() && jusqua_->date() != aucuneDate) f.fin = cleDe(jusqua_->date(), true);
  return f;
}

std::optional<std::size_t> BarreFiltres::apprenant() const {
  const int i = choixApprenant_->currentIndex();
  // Index 0 is "Tous" and -1 an empty list: both mean no single learner.
  if (i <= 0) return std::nullopt;
  return static_cast<std::size_t>(i - 1);
}

QString BarreFiltres::description() const {
  // Worded from the Filtre rather than the boxes, so a ticked date without a value reads as no
  // bound. The learner is left out of the text.
  const Filtre f = filtre();
  QStringList morceaux;
  morceaux << (f.exercice ? choixExercice_->currentText() : QStringLiteral("tous les exercices"));
  morceaux << (f.niveau ? choixNiveau_->currentText() : QStringLiteral("tous les niveaux"));
  if (f.debut && f.fin)
    morceaux << "du " + dateLocale(depuis_->date()) + " au " + dateLocale(jusqua_->date());
  else if (f.debut)
    morceaux << "depuis le " + dateLocale(depuis_->date());
  else if (f.fin)
    morceaux << "jusqu'au " + dateLocale(jusqua_->date());
  else
    morceaux << QStringLiteral("toutes les dates");
  return morceaux.join(", ");
}
