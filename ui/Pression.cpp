#include "Pression.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <utility>

#include "AttenteQt.h"
#include "Garde.h"

namespace {
// Held while input is held, to be pressed again by `repete`; run otherwise.
void passe(QObject& cible, const std::function<void()>& repete, const std::function<void()>& gestionnaire) {
  auto& retenue = RetenueEntrees::instance();
  if (retenue.retient()) {
    retenue.retiensAppui(&cible, repete);
    return;
  }
  sousGarde(gestionnaire);
}
}  // namespace

void branchePression(QAbstractButton& bouton, std::function<void()> gestionnaire) {
  QObject::connect(&bouton, &QAbstractButton::clicked, &bouton, [&bouton, g = std::move(gestionnaire)] {
    // A click on a hidden button lands, in a real window, on what lies under
    // it: nothing. Qt's press action checks only that the button is enabled.
    if (!bouton.isVisible() || !bouton.isEnabled()) return;
    // Held presses are handed back only while the button still exists.
    const QPointer<QAbstractButton> b(&bouton);
    passe(bouton, [b] { if (b) b->click(); }, g);
  });
}

void branchePression(QAction& item, std::function<void()> gestionnaire) {
  QObject::connect(&item, &QAction::triggered, &item, [&item, g = std::move(gestionnaire)] {
    if (!item.isEnabled()) return;
    const QPointer<QAction> a(&item);
    passe(item, [a] { if (a) a->trigger(); }, g);
  });
}
