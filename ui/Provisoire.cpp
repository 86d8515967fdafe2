// Stand-in handlers until the question cycle and the settings menu exist:
// the buttons do nothing and the exit button closes the window.
#include "TForm1.h"

// The constructor in TForm1.cpp takes the addresses of these four for the picture buttons, so each
// needs a body, even an empty one, for the program to link.
void TForm1::BitBtn1Click(QObject*) {}
void TForm1::BitBtn2Click(QObject*) {}
void TForm1::BitBtn3Click(QObject*) {}
void TForm1::BitBtn4Click(QObject*) {}
// The reponses table takes the addresses of Button1Click to Button24Click, entry n holding handler
// n, so these must be defined too.
void TForm1::Button1Click(QObject*) {}
void TForm1::Button2Click(QObject*) {}
void TForm1::Button3Click(QObject*) {}
void TForm1::Button4Click(QObject*) {}
void TForm1::Button5Click(QObject*) {}
void TForm1::Button6Click(QObject*) {}
void TForm1::Button7Click(QObject*) {}
void TForm1::Button8Click(QObject*) {}
void TForm1::Button9Click(QObject*) {}
void TForm1::Button10Click(QObject*) {}
void TForm1::Button11Click(QObject*) {}
void TForm1::Button12Click(QObject*) {}
void TForm1::Button13Click(QObject*) {}
void TForm1::Button14Click(QObject*) {}
void TForm1::Button15Click(QObject*) {}
void TForm1::Button16Click(QObject*) {}
void TForm1::Button17Click(QObject*) {}
void TForm1::Button18Click(QObject*) {}
void TForm1::Button19Click(QObject*) {}
void TForm1::Button20Click(QObject*) {}
void TForm1::Button21Click(QObject*) {}
void TForm1::Button22Click(QObject*) {}
void TForm1::Button23Click(QObject*) {}
void TForm1::Button24Click(QObject*) {}
// From here to the end, ui/Menu.cpp defines the same members: a program links one of the two
// files, not both.
void TForm1::Button25Click(QObject*) {}
void TForm1::Ascendants1Click(QObject*) {}
void TForm1::Descendants1Click(QObject*) {}
void TForm1::Ascendantsetdescendants1Click(QObject*) {}
void TForm1::Simultans1Click(QObject*) {}
void TForm1::N2Click(QObject*) {}
void TForm1::N1Click(QObject*) {}
void TForm1::Moyen8intervalles1Click(QObject*) {}
void TForm1::Difficile12intervalles1Click(QObject*) {}
void TForm1::Barmezro1Click(QObject*) {}
// No demandeFin() comes first, so closeEvent sets fermeeParLeBureau unless the end was already
// asked for.
void TForm1::BitBtn5Click(QObject*) { close(); }
