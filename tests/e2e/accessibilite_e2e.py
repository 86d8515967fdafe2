# What a screen reader finds over AT-SPI in the running program: every shown
# control with a role and a name (frames and the empty message line aside),
# 24 distinct answer names; the hidden give-up and replay buttons pressed
# through their actions before any question, changing no counter and playing
# nothing; and, after a question and a give-up pressed through the buttons'
# own actions, the name changes of the counters and of the message line sent
# as events.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402


def echec(raison):
    print("FAIL: " + raison)
    sys.exit(1)


def application(nom, limite=15):
    fin = time.time() + limite
    while time.time() < fin:
        bureau = Atspi.get_desktop(0)
        for i in range(bureau.get_child_count()):
            a = bureau.get_child_at_index(i)
            if a is not None and a.get_name() == nom:
                return a
        time.sleep(0.2)
    echec("the program is not on the accessibility bus")


def descendants(o, liste):
    for i in range(o.get_child_count()):
        c = o.get_child_at_index(i)
        if c is not None:
            liste.append(c)
            descendants(c, liste)
    return liste


app = application("tonalites")
fenetres = [app.get_child_at_index(i) for i in range(app.get_child_count())]
if len(fenetres) != 1 or fenetres[0].get_role_name() != "frame":
    echec("expected one window, found " + str([f.get_role_name() for f in fenetres]))
print('window: %s "%s"' % (fenetres[0].get_role_name(), fenetres[0].get_name()))
montres = [c for c in descendants(fenetres[0], []) if c.get_state_set().contains(Atspi.StateType.SHOWING)]
boutons = [c for c in montres if c.get_role_name() == "push button"]
etiquettes = [c for c in montres if c.get_role_name() == "label"]
for c in montres:
    print('  %s "%s"' % (c.get_role_name(), c.get_name()))
sans_nom = [c.get_role_name() for c in boutons + etiquettes if not c.get_name().strip()]
if sans_nom != ["label"]:  # the empty message line alone
    echec("controls without a name: " + str(sans_nom))
if len(boutons) != 27 or len(etiquettes) != 12:
    echec("%d buttons and %d labels shown" % (len(boutons), len(etiquettes)))
reponses = [b.get_name() for b in boutons if b.get_name().endswith(("majeur", "mineur"))]
if len(reponses) != 24 or len(set(reponses)) != 24:
    echec("answer names: " + str(reponses))

recus = []
ecoute = Atspi.EventListener.new(lambda ev: recus.append(ev.source.get_name()))
ecoute.register("object:property-change:accessible-name")


def presse(nom):
    for b in descendants(fenetres[0], []):
        if b.get_role_name() == "push button" and b.get_name() == nom:
            b.do_action(0)
            return False
    echec("no button " + nom)


def etiquette(debut):
    for c in descendants(fenetres[0], []):
        if c.get_role_name() == "label" and c.get_name().startswith(debut):
            return c.get_name()
    echec("no label " + debut)


caches_vus = []
avant_question = []


def lit_compteurs():
    # Read back once Qt's 100 ms press animation has long landed.
    caches_vus.extend([etiquette("Questions"), etiquette("Abandons"), etiquette("Justes")])
    avant_question.extend(recus)
    print("after pressing the hidden buttons:", caches_vus, "events:", recus)
    return False


def presse_caches():
    for nom in ("Abandonner", "Réécouter"):
        for b in descendants(fenetres[0], []):
            if b.get_role_name() == "push button" and b.get_name() == nom:
                if b.get_state_set().contains(Atspi.StateType.SHOWING):
                    echec(nom + " is shown before any question")
                b.do_action(0)
                break
        else:
            echec("no button " + nom)
    return False


boucle = GLib.MainLoop()
GLib.timeout_add(100, presse_caches)
GLib.timeout_add(900, lit_compteurs)
GLib.timeout_add(1000, presse, "Nouvelle question")
GLib.timeout_add(5400, presse, "Abandonner")  # once the question has played
GLib.timeout_add(6900, boucle.quit)
boucle.run()
if caches_vus != ["Questions: 0", "Abandons : 0", "Justes : 0"]:
    echec("a hidden button was pressed: " + str(caches_vus))
if avant_question:
    echec("something changed before any question: " + str(avant_question))
print("name changes told:", recus)
for attendu in ("Questions: 1", "Voici le LA", "Abandons : 1"):
    if attendu not in recus:
        echec("no event for " + attendu)
if not any(n.endswith((" Majeur", " mineur")) for n in recus):
    echec("the key's name after the give-up was not told")
print("accessibility: all passed")
