#include "TForm1.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <array>

#include "Accessibilite.h"
#include "Affichage.h"
#include "CarnetReponses.h"
#include "Chrono.h"
#include "Controles.h"
#include "DemandeFin.h"
#include "Exercices.h"
#include "Images.h"
#include "OrdreEnFond.h"
#include "Pression.h"
#include "Serie.h"
#include "Systeme.h"
#include "Tonalites.h"

TForm1* Form1 = nullptr;

namespace {

using Gestionnaire = void (TForm1::*)(QObject*);

struct Reponse {
  QPushButton* TForm1::*bouton;
  Gestionnaire clic;
};

// Answer button n answers key n (slot 0 unused).
constexpr std::array<Reponse, 25> reponses{{
    {nullptr, nullptr},
    {&TForm1::Button1, &TForm1::Button1Click},   {&TForm1::Button2, &TForm1::Button2Click},
    {&TForm1::Button3, &TForm1::Button3Click},   {&TForm1::Button4, &TForm1::Button4Click},
    {&TForm1::Button5, &TForm1::Button5Click},   {&TForm1::Button6, &TForm1::Button6Click},
    {&TForm1::Button7, &TForm1::Button7Click},   {&TForm1::Button8, &TForm1::Button8Click},
    {&TForm1::Button9, &TForm1::Button9Click},   {&TForm1::Button10, &TForm1::Button10Click},
    {&TForm1::Button11, &TForm1::Button11Click}, {&TForm1::Button12, &TForm1::Button12Click},
    {&TForm1::Button13, &TForm1::Button13Click}, {&TForm1::Button14, &TForm1::Button14Click},
    {&TForm1::Button15, &TForm1::Button15Click}, {&TForm1::Button16, &TForm1::Button16Click},
    {&TForm1::Button17, &TForm1::Button17Click}, {&TForm1::Button18, &TForm1::Button18Click},
    {&TForm1::Button19, &TForm1::Button19Click}, {&TForm1::Button20, &TForm1::Button20Click},
    {&TForm1::Button21, &TForm1::Button21Click}, {&TForm1::Button22, &TForm1::Button22Click},
    {&TForm1::Button23, &TForm1::Button23Click}, {&TForm1::Button24, &TForm1::Button24Click},
}};

const QColor fondFenetre(0xD2, 0xFF, 0xEA);

QString texte(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// "MS Sans Serif" has no Linux font: a narrow sans-serif of the same line
// height and weight, its spaces widened by 2 px as that font's are, keeps the
// column headings over their columns and the banner at its length.
QFont policeSans() {
  QFont f;
  f.setFamilies({"DejaVu Sans Condensed", "DejaVu Sans"});
  f.setPixelSize(11);
  f.setBold(true);
  f.setWordSpacing(2);
  return f;
}

// "Comic Sans MS" resolves to Comic Neue through fontconfig's alias.
QFont policeComic(int pixels) {
  QFont f("Comic Sans MS");
  f.setPixelSize(pixels);
  return f;
}

void colore(QWidget* w, QPalette::ColorRole role, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(role, c);
  w->setPalette(p);
}

}  // namespace

TForm1::TForm1(QWidget* parent, PremierOrdre premier)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      carnet(std::make_unique<CarnetReponses>()),
      premier_(premier) {
  Form1 = this;
  installeAccessibilite();
  setObjectName("Form1");
  setWindowTitle(QString::fromUtf8("Reconnaissance auditive de tonalités"));
  setFixedSize(640, 480);
  colore(this, QPalette::Window, fondFenetre);
  setAutoFillBackground(true);
  setFont(policeComic(11));

  // Controls in creation order, which is also their stacking order: labels
  // and frames first, under every button.
  // Each label measured once, in its own font, with its first text: those
  // whose text depends on the practice get it below and start empty.
  const auto etiquette = [this](const char* nom, int x, int y, const QFont& police, const QColor& encre,
                                const QString& texte = {}) {
    auto* e = new Etiquette(this, police, texte);
    e->setObjectName(nom);
    colore(e, QPalette::WindowText, encre);
    e->move(x, y);
    return e;
  };
  const auto cadre = [this](const char* nom, int x, int y, int l, int h, Cadre::Style style) {
    auto* c = new Cadre(this, style);
    c->setObjectName(nom);
    c->setGeometry(x, y, l, h);
    return c;
  };
  const QFont sans = policeSans();
  const QColor bleu(0x00, 0x00, 0xFF), rouge(0xFF, 0x00, 0x00);
  Label3 = etiquette("Label3", 452, 376, sans, rouge);
  Label4 = etiquette("Label4", 300, 376, sans, rouge);
  Label1 = etiquette("Label1", 384, 24, sans, bleu);
  colore(Label1, QPalette::Window, fondFenetre);
  Label2 = etiquette("Label2", 384, 48, sans, bleu);
  colore(Label2, QPalette::Window, fondFenetre);
  Bevel1 = cadre("Bevel1", 372, 16, 205, 53, Cadre::Style::enRelief);
  Label5 = etiquette("Label5", 300, 400, sans, rouge);
  Label6 = etiquette("Label6", 300, 424, sans, rouge);
  Label7 = etiquette("Label7", 452, 400, sans, rouge);
  Label8 = etiquette("Label8", 452, 424, sans, rouge);
  Bevel2 = cadre("Bevel2", 288, 364, 337, 85, Cadre::Style::enRelief);
  Label9 = etiquette("Label9", 112, 340, sans, Qt::black);
  Label9->setTransparent(true);
  Bevel3 = cadre("Bevel3", 4, 4, 633, 473, Cadre::Style::enCreux);
  Label10 = etiquette("Label10", 32, 20, sans, bleu, QString("Tons MAJEURS     Tons MINEURS"));
  Label11 = etiquette("Label11", 20, 452, sans, Qt::white,
                      QString::fromUtf8(" Reconnaissance auditive de tonalités "));
  colore(Label11, QPalette::Window, QColor(0x0C, 0x01, 0xDE));
  Label12 = etiquette("Label12", 16, 360, policeComic(9), palette().color(QPalette::WindowText),
                      QString::fromUtf8("Le LA est donné"));

  Panel1 = new Panneau(this, "Panel1");
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(564, 120, 41, 37);
  colore(Panel1, QPalette::Window, QColor(0xFF, 0xF9, 0xA6));
  Panel1->hide();

  const auto branche = [this](QAbstractButton* b, Gestionnaire clic) {
    branchePression(*b, [this, b, clic] { (this->*clic)(b); });
  };
  // The pictures of the buttons hidden at start are drawn when first shown.
  const auto bitBtn = [&](const char* nom, int x, int y, int l, int h, auto image, Gestionnaire clic,
                          int cellules = 1) {
    auto* b = new BoutonImage(this, image, cellules);
    b->setObjectName(nom);
    b->setGeometry(x, y, l, h);
    branche(b, clic);
    return b;
  };
  // The picture buttons have no caption: a screen reader reads these names.
  BitBtn1 = bitBtn("BitBtn1", 179, 375, 66, 66, imageJouer(), &TForm1::BitBtn1Click);
  BitBtn1->setAccessibleName(QString("Nouvelle question"));
  BitBtn2 = bitBtn("BitBtn2", 561, 167, 50, 50, BoutonImage::Dessin(imageInutile), &TForm1::BitBtn2Click);
  BitBtn2->hide();
  BitBtn3 = bitBtn("BitBtn3", 97, 375, 68, 66, BoutonImage::Dessin(imageAbandon), &TForm1::BitBtn3Click);
  BitBtn3->setAccessibleName(QString("Abandonner"));
  BitBtn3->hide();
  BitBtn4 = bitBtn("BitBtn4", 16, 376, 65, 65, BoutonImage::Dessin(imageRejouer), &TForm1::BitBtn4Click);
  BitBtn4->setAccessibleName(QString::fromUtf8("Réécouter"));

  // Answer buttons: majors in the left column, minors in the right, DO at the bottom.
  const auto reponse = [&](int n) {
    const Tonalite& t = tonalite(n);
    auto* b = new Bouton(this, texte(t.legende));
    b->setObjectName(QString("Button%1").arg(n));
    b->setAccessibleName(texte(t.parle));
    b->setFont(policeComic(12));
    b->setGeometry(n <= 12 ? 32 : 132, 304 - 24 * ((n - 1) % 12), 100, 25);
    branche(b, reponses[static_cast<std::size_t>(n)].clic);
    this->*reponses[static_cast<std::size_t>(n)].bouton = b;
  };
  for (int n = 1; n <= 13; ++n) reponse(n);
  BitBtn5 = bitBtn("BitBtn5", 608, 8, 25, 25, imageQuitter(), &TForm1::BitBtn5Click, 2);
  BitBtn5->setAccessibleName(QString("Quitter"));
  for (int n = 14; n <= 24; ++n) reponse(n);
  Button25 = new Bouton(this, QString::fromUtf8("Paramètres"));
  Button25->setObjectName("Button25");
  Button25->setGeometry(496, 332, 105, 25);
  branche(Button25, &TForm1::Button25Click);

  construitMenu();

  // Tab order; hidden controls are skipped by Qt itself.
  QWidget* const ordreTab[] = {BitBtn1,  BitBtn2,  BitBtn3,  BitBtn4,  Button1,  Button2,  Button3,
                               Button4,  Button5,  Button6,  Button7,  Button8,  Button9,  Button10,
                               Button11, Button12, Button13, Panel1,   BitBtn5,  Button14, Button15,
                               Button16, Button17, Button18, Button19, Button20, Button21, Button22,
                               Button23, Button24, Button25};
  for (std::size_t i = 1; i < std::size(ordreTab); ++i) setTabOrder(ordreTab[i - 1], ordreTab[i]);

  FormCreate(this);

  // Centred on the screen when first shown.
  if (const QScreen* ecran = QGuiApplication::primaryScreen()) {
    const QRect r = ecran->geometry();
    move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
  }
}

QPlainTextEdit* TForm1::Memo1() {
  if (memo_ != nullptr) return memo_;
  memo_ = new QPlainTextEdit(QString("M\ne\nm\no\n1"), this);
  memo_->setObjectName("Memo1");
  memo_->setGeometry(364, 340, 13, 13);
  memo_->hide();
  memo_->stackUnder(PopupMenu1);
  setTabOrder(Button25, memo_);
  return memo_;
}

void TForm1::construitMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  const auto item = [this](const char* nom, std::string_view legende, bool actif, Gestionnaire clic) {
    auto* a = PopupMenu1->addAction(texte(legende));
    a->setObjectName(nom);
    a->setEnabled(actif);
    if (clic != nullptr) branchePression(*a, [this, a, clic] { (this->*clic)(a); });
    return a;
  };
  Ascendants1 = item("Ascendants1", exercice(1).menu, true, &TForm1::Ascendants1Click);
  Descendants1 = item("Descendants1", exercice(2).menu, false, &TForm1::Descendants1Click);
  Ascendantsetdescendants1 =
      item("Ascendantsetdescendants1", exercice(3).menu, false, &TForm1::Ascendantsetdescendants1Click);
  Simultans1 = item("Simultans1", exercice(4).menu, false, &TForm1::Simultans1Click);
  N2 = item("N2", exercice(5).menu, false, &TForm1::N2Click);
  N1 = item("N1", exercice(6).menu, false, &TForm1::N1Click);
  Facile4intervalles1 = item("Facile4intervalles1", "------------------------------", true, nullptr);
  Moyen8intervalles1 = item("Moyen8intervalles1", niveau(1).menu, true, &TForm1::Moyen8intervalles1Click);
  Difficile12intervalles1 =
      item("Difficile12intervalles1", niveau(2).menu, false, &TForm1::Difficile12intervalles1Click);
  SurMesure1 = item("SurMesure1", "-------------------------------", true, nullptr);
  Barmezro1 = item("Barmezro1", "Barème à zéro", true, &TForm1::Barmezro1Click);
  Choixdutimbre1 = item("Choixdutimbre1", "Choix du timbre", false, nullptr);
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}  // a shuffle still running on its own thread ends before the window goes (~OrdreEnFond)

void TForm1::closeEvent(QCloseEvent* event) {
  // The exit button, a signal and the application's quit (the session's end)
  // ask for the end before they close the window. Any other close is the
  // desktop's, whether it comes at once or was held back while a figure
  // sounded.
  if (!finDemandee()) fermeeParLeBureau = true;
  event->accept();
}

bool fenetrePrincipaleFermee() { return Form1 != nullptr && !Form1->isVisible(); }

QPushButton* TForm1::boutonReponse(int cle) const {
  if (cle < 1 || cle > 24) return nullptr;
  return this->*reponses[static_cast<std::size_t>(cle)].bouton;
}

void TForm1::FormCreate(QObject*) {
  resize(640, 480);
  etat.exercice = 1;
  Label1->setText(texte(exercice(1).libelle));
  Label2->setText(texte(niveau(1).libelle));
  etat.niveau = 1;
  if (premier_ == PremierOrdre::enFond) {
    // init, its shuffle left running on a thread of its own.
    ordreEnFond_ = std::make_unique<OrdreEnFond>(systeme(), taillePasse);
    initCompteurs(etat);
    auRepos();
  } else {
    init();
  }
  Label9->setText(QString());
}

void TForm1::ordrePret() {
  if (!ordreEnFond_) return;
  ordreEnFond_->donne(etat);
  ordreEnFond_.reset();
}

void TForm1::init() {
  // The counters, the grade, the key order and the reflection time are reset
  // together; then the labels and the question's buttons return to rest. A
  // first order still shuffling on its own thread ends first, so that one
  // shuffle at a time draws.
  ordrePret();
  initSerie(etat, systeme());
  auRepos();
}

void TForm1::auRepos() {
  affiche();
  BitBtn1->setEnabled(true);
  BitBtn1->show();
  BitBtn4->hide();
  BitBtn3->hide();
}

void TForm1::permute(std::int32_t count) {
  ordrePret();
  ::permute(etat, systeme(), count);
}

void TForm1::maj() { ::maj(etat, systeme()); }

void TForm1::affiche() {
  const TextesAffiche t = textesAffiche(etat, systeme().formats());
  Label3->setText(t.label3);
  Label4->setText(t.label4);
  Label5->setText(t.label5);
  Label6->setText(t.label6);
  Label7->setText(t.label7);
  Label8->setText(t.label8);
}

void TForm1::note() {
  const TextesNote t = calculeNote(etat, systeme().formats());
  Label8->setText(t.label8);
  Label7->setText(t.label7);
}
