#include "EcranDisponible.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "Journal.h"

namespace {

std::string variable(const char* nom) {
  const char* v = std::getenv(nom);
  return v != nullptr ? v : "";
}

// The value given after `option` ("-option" or "--option") on the command
// line, as the window toolkit reads it; empty when absent.
std::string argument(int argc, char** argv, std::string_view option) {
  for (int i = 1; i + 1 < argc; ++i) {
    std::string_view a = argv[i];
    if (a.starts_with("--")) a.remove_prefix(1);
    if (a.starts_with('-') && a.substr(1) == option) return argv[i + 1];
  }
  return "";
}

// An X server that accepts us (authorisation included).
bool serveurX(const std::string& affichage) {
  xcb_connection_t* c = xcb_connect(affichage.empty() ? nullptr : affichage.c_str(), nullptr);
  const bool ok = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);  // also frees a connection in error
  return ok;
}

// A Wayland compositor listening on its socket.
bool compositeurWayland() {
  std::string chemin = variable("WAYLAND_DISPLAY");
  if (chemin.empty()) chemin = "wayland-0";
  if (chemin.front() != '/') {
    const std::string dossier = variable("XDG_RUNTIME_DIR");
    if (dossier.empty()) return false;
    chemin = dossier + "/" + chemin;
  }
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  if (chemin.size() >= sizeof adresse.sun_path) return false;
  std::memcpy(adresse.sun_path, chemin.c_str(), chemin.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
  ::close(fd);
  return ok;
}

std::string montre(const char* nom) {
  const char* v = std::getenv(nom);
  return std::string(nom) + "=" + (v != nullptr ? "\"" + std::string(v) + "\"" : "-");
}

}  // namespace

bool ecranDisponible(int argc, char** argv) {
  std::string plateformes = argument(argc, argv, "platform");
  if (plateformes.empty()) plateformes = variable("QT_QPA_PLATFORM");
  const std::string affichageX = [&] {
    const std::string a = argument(argc, argv, "display");
    return a.empty() ? variable("DISPLAY") : a;
  }();

  // Each platform of the list is tried in turn; the first that starts is used.
  bool x11 = plateformes.empty(), wayland = plateformes.empty();
  for (std::string_view reste = plateformes; !reste.empty();) {
    const auto fin = reste.find(';');
    std::string_view nom = reste.substr(0, fin);
    reste = fin == std::string_view::npos ? std::string_view{} : reste.substr(fin + 1);
    nom = nom.substr(0, nom.find(':'));  // "name:options"
    if (nom == "xcb")
      x11 = true;
    else if (nom.starts_with("wayland"))
      wayland = true;
    else if (!nom.empty())
      return true;  // not a desktop display: nothing to check here
  }
  if ((x11 && serveurX(affichageX)) || (wayland && compositeurWayland())) return true;
  journal("Aucun affichage graphique utilisable : la fenêtre ne peut pas s'ouvrir. / No graphical display "
          "available: the window cannot open. (" +
          montre("DISPLAY") + ", " + montre("WAYLAND_DISPLAY") + ")");
  return false;
}
