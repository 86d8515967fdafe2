#include "Accessibilite.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "Controles.h"

namespace {
class EtiquetteAccessible : public QAccessibleWidget {
 public:
  explicit EtiquetteAccessible(Etiquette* e) : QAccessibleWidget(e, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<const Etiquette*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

// These widgets declare no meta-object of their own, so they are asked for
// as QWidget; factories installed after the application's are asked first.
QAccessibleInterface* fabrique(const QString& classe, QObject* objet) {
  if (classe != QLatin1String("QWidget") || objet == nullptr || !objet->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(objet);
  if (auto* e = dynamic_cast<Etiquette*>(w)) return new EtiquetteAccessible(e);
  if (w->isWindow()) return new QAccessibleWidget(w, QAccessible::Window, w->windowTitle());
  return nullptr;
}
}  // namespace

void installeAccessibilite() { QAccessible::installFactory(fabrique); }
