/*
 * Turns the chart on screen into a PNG or SVG page with a title above and a legend below, and
 * supplies the file names, the text writing and the reason shown after a failure. contenuExport()
 * words the title and legend; metEnPage() measures them for the view's width and peint() draws
 * them, the same way for both formats. Sizes are in the view's logical pixels throughout, and only
 * the PNG is scaled to the screen's density.
 */
#include "Exports.h"

#include <unistd.h>

#include <QChartView>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cerrno>

#include "ErreurSysteme.h"
#include "Formats.h"

// "notes.PNG" is kept for "png", but "notes.csv" becomes "notes.csv.png".
QString avecExtension(const QString& chemin, const QString& extension) {
  if (chemin.endsWith('.' + extension, Qt::CaseInsensitive)) return chemin;
  return chemin + '.' + extension;
}

QString nomPropose(const QString& quoi, const QString& vue, const QString& extension) {
  QString nom = quoi + '-' + vue;
  // A whole run of characters unfit for file names, spaces included, becomes one dash: "classe 3 /
  // B" gives "classe-3-B".
  nom.replace(QRegularExpression(R"([/\\:*?"<>|\s]+)"), "-");
  return nom + '.' + extension;
}

ContenuExport contenuExport(const Montre& m) {
  const bool parApprenant = m.apprenants.size() > 1;
  QString qui = m.apprenants.size() == 1 ? QString::fromStdString(m.apprenants[0])
                                         : QString("%1 apprenants").arg(m.apprenants.size());
  // misEnAvant must be a valid position in groupes. With several learners the name goes beside
  // their number, before the filters; with one learner it ends the title.
  const QString avant = m.misEnAvant ? m.groupes[*m.misEnAvant].nom + " mis en avant" : QString();
  if (m.misEnAvant && parApprenant) qui += ", " + avant;
  ContenuExport c;
  c.titre = (m.rapidite ? "Temps de réflexion moyen (s)" : "Note sur 20") + QString(" — ") + qui + " — " + m.filtres;
  if (m.misEnAvant && !parApprenant) c.titre += " — " + avant;
  for (const auto& g : m.groupes) c.legende.emplace_back(g.nom, g.couleur);
  // The transparent colour leaves this entry without a visible square.
  if (!m.rapidite)
    c.legende.emplace_back(QString("en tirets : moyenne des %1 dernières séries notées").arg(largeurMoyenne),
                           Qt::transparent);
  return c;
}

QString nomExport(const Montre& m, const QString& extension) {
  const QString quoi = m.apprenants.size() == 1 ? QString::fromStdString(m.apprenants[0])
                                                : QString("classe-%1-apprenants").arg(m.apprenants.size());
  // A csv is named "series" whichever chart is shown.
  const QString vue = extension == "csv" ? "series" : m.rapidite ? "rapidite" : "notes";
  return nomPropose(quoi, vue, extension);
}

bool ecritTexte(const QString& chemin, const std::string& texte) {
  QSaveFile f(chemin);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // The result needs no test here: QSaveFile remembers a failed write and commit() then returns
  // false, leaving an existing file as it was.
  f.write(texte.data(), static_cast<qint64>(texte.size()));
  return f.commit();
}

namespace {

constexpr int marge = 12;

// Where the title, the chart and the legend go on a page `largeur` wide.
struct Mise {
  QFont titre, texte;
  int hauteurTitre = 0, hauteurLegende = 0, colonnes = 1, largeurColonne = 0, ligne = 0;
};

Mise metEnPage(const QChartView& vue, const ContenuExport& c, int largeur) {
  Mise m;
  m.texte = vue.font();
  m.titre = vue.font();
  m.titre.setBold(true);
  m.titre.setPointSizeF(m.titre.pointSizeF() * 1.15);
  const QFontMetrics ft(m.titre), fx(m.texte);
  // The tall rectangle lets the title wrap freely; the added margin is split above and below it by
  // peint().
  m.hauteurTitre = ft.boundingRect(QRect(0, 0, largeur - 2 * marge, 10000), Qt::TextWordWrap, c.titre).height() + marge;
  m.ligne = fx.height() + 4;
  int plusLarge = 0;
  for (const auto& [nom, couleur] : c.legende) plusLarge = std::max(plusLarge, fx.horizontalAdvance(nom));
  m.largeurColonne = plusLarge + m.ligne + 3 * marge;
  // With a width of 800, names up to 150 wide and lines of 20, a column takes 206 and 776 / 206
  // gives 3 columns; 5 entries then fill 2 lines. The minimum of 1 keeps the division below valid
  // for an empty legend.
  m.colonnes = std::max(1, std::min<int>((largeur - 2 * marge) / std::max(1, m.largeurColonne),
                                         static_cast<int>(c.legende.size())));
  const int lignes = (static_cast<int>(c.legende.size()) + m.colonnes - 1) / m.colonnes;
  m.hauteurLegende = lignes * m.ligne + (lignes > 0 ? marge : 0);
  return m;
}

void peint(QPainter& p, QChartView& vue, const ContenuExport& c, const Mise& m, int largeur) {
  // Painted first, as it covers the whole page, including the image's uninitialised pixels.
  p.fillRect(QRect(0, 0, largeur, m.hauteurTitre + vue.height() + m.hauteurLegende), Qt::white);
  p.setPen(Qt::black);
  p.setFont(m.titre);
  p.drawText(QRect(marge, marge / 2, largeur - 2 * marge, m.hauteurTitre), Qt::TextWordWrap | Qt::AlignHCenter, c.titre);
  vue.render(&p, QRectF(0, m.hauteurTitre, vue.width(), vue.height()));
  p.setFont(m.texte);
  const int haut = m.hauteurTitre + vue.height();
  for (std::size_t i = 0; i < c.legende.size(); ++i) {
    const int col = static_cast<int>(i) % m.colonnes, lig = static_cast<int>(i) / m.colonnes;
    const int x = marge + col * m.largeurColonne, y = haut + lig * m.ligne;
    p.fillRect(QRect(x, y + 3, m.ligne - 6, m.ligne - 6), c.legende[i].second);
    p.setPen(Qt::black);
    p.drawText(QRect(x + m.ligne, y, m.largeurColonne - m.ligne, m.ligne), Qt::AlignVCenter | Qt::AlignLeft,
               c.legende[i].first);
  }
}

}  // namespace

bool exportePng(QChartView& vue, const ContenuExport& contenu, const QString& chemin) {
  const int largeur = vue.width();
  const Mise m = metEnPage(vue, contenu, largeur);
  const qreal echelle = vue.devicePixelRatioF();
  QImage image(QSize(largeur, m.hauteurTitre + vue.height() + m.hauteurLegende) * echelle, QImage::Format_ARGB32);
  // Lets the painter keep logical coordinates: at a ratio of 2, an 800 wide page fills 1600
  // pixels.
  image.setDevicePixelRatio(echelle);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  peint(p, vue, contenu, m, largeur);
  // The painter must let go of the image before it is changed and saved.
  p.end();
  image.setText("Title", contenu.titre);
  return image.save(chemin, "PNG");
}

bool exporteSvg(QChartView& vue, const ContenuExport& contenu, const QString& chemin) {
  const int largeur = vue.width();
  const Mise m = metEnPage(vue, contenu, largeur);
  const QSize taille(largeur, m.hauteurTitre + vue.height() + m.hauteurLegende);
  QSvgGenerator svg;
  svg.setFileName(chemin);
  svg.setSize(taille);
  svg.setViewBox(QRect(QPoint(0, 0), taille));
  svg.setTitle(contenu.titre);
  svg.setDescription(vue.accessibleName());
  QPainter p;
  if (!p.begin(&svg)) return false;
  peint(p, vue, contenu, m, largeur);
  // The generator writes the document out at end(), so the size is only looked at afterwards.
  return p.end() && QFileInfo(chemin).size() > 0;
}

// Looks at the disk after the failure, from the folder to the file, so the first obstacle met is
// the one reported. Anything else, such as a full disk, gets the general message.
QString raisonEchecEcriture(const QString& chemin) {
  const QFileInfo info(chemin);
  const QString dossier = info.absolutePath();
  if (!QFileInfo(dossier).isDir()) return "le dossier " + dossier + " n'existe pas";
  if (info.isDir()) return chemin + " est un dossier";
  // Encoded ahead of access(), so that nothing comes between that call and the reading of errno.
  const QByteArray d = QFile::encodeName(dossier);
  if (::access(d.constData(), W_OK) != 0) return qs(texteErreurSysteme(errno));
  if (info.exists() && !info.isWritable()) return qs(texteErreurSysteme(EACCES));
  return "erreur d'écriture";
}
