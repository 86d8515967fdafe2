// An X server that refuses on demand: listens as X display N (the abstract
// socket "@/tmp/.X11-unix/XN", or with -f the file /tmp/.X11-unix/XN) and
// treats the connections it accepts one after the other as its plan says,
// passing the others through to the real server of display M.
//
// Usage: mandataire_x [-f] N M PLAN [SECONDS]
// PLAN: one letter a connection, in the order they come, the last one
// repeated for every later connection:
//   p  passed through to display M for as long as both ends keep it;
//   f  accepted and closed at once (a refusal);
//   c  passed through until the server has answered the connection's setup
//      and the client has then sent a first request, then cut both ways;
//   v  accepted and closed, and the listening file removed (-f): the display
//      vanishes, later connections find nothing.
// or "hasard:K": one connection in K, drawn at random, closed at once,
// the others passed through. Prints "pret" once listening and, at its end
// (SECONDS, 60 by default, or SIGTERM), how many connections it refused and
// passed.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
volatile sig_atomic_t fin = 0;
void arrete(int) { fin = 1; }

std::string chemin(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }

// Abstract or file address of display n.
socklen_t adresse(int n, bool fichier, sockaddr_un& a) {
  a = {};
  a.sun_family = AF_UNIX;
  const std::string c = chemin(n);
  const std::size_t debut = fichier ? 0 : 1;  // abstract: a leading zero byte
  std::memcpy(a.sun_path + debut, c.data(), c.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + debut + c.size() + (fichier ? 1 : 0));
}

int versServeur(int m) {
  for (const bool fichier : {false, true}) {
    sockaddr_un a;
    const socklen_t l = adresse(m, fichier, a);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), l) == 0) return fd;
    if (fd >= 0) close(fd);
  }
  return -1;
}

struct Lien {
  int client = -1, serveur = -1;
  bool couper = false;           // plan 'c'
  std::size_t depuisServeur = 0;  // bytes the server sent
  std::size_t depuisClient = 0;   // bytes the client sent
  std::size_t setup = 0;          // the setup reply's length, once known (8 + 4 x its length field)
};

void ferme(Lien& l) {
  if (l.client >= 0) close(l.client);
  if (l.serveur >= 0) close(l.serveur);
  l.client = l.serveur = -1;
}

// Copies what is readable on `de` to `vers`, with the descriptors passed
// along (shared memory segments); false when the link ends.
bool copie(int de, int vers, std::size_t& compte, std::vector<unsigned char>* debut) {
  unsigned char tampon[65536];
  alignas(cmsghdr) char controle[CMSG_SPACE(sizeof(int) * 16)];
  iovec v{tampon, sizeof tampon};
  msghdr h{};
  h.msg_iov = &v;
  h.msg_iovlen = 1;
  h.msg_control = controle;
  h.msg_controllen = sizeof controle;
  const ssize_t n = recvmsg(de, &h, MSG_CMSG_CLOEXEC);
  if (n <= 0) return false;
  if (debut != nullptr && debut->size() < 8)
    debut->insert(debut->end(), tampon, tampon + std::min<ssize_t>(n, 8 - static_cast<ssize_t>(debut->size())));
  compte += static_cast<std::size_t>(n);
  std::vector<int> passes;
  for (cmsghdr* c = CMSG_FIRSTHDR(&h); c != nullptr; c = CMSG_NXTHDR(&h, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
      for (std::size_t k = 0; k < (c->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++k) {
        int fd;
        std::memcpy(&fd, CMSG_DATA(c) + k * sizeof(int), sizeof fd);
        passes.push_back(fd);
      }
  bool ok = true;
  for (ssize_t fait = 0; ok && fait < n;) {
    iovec w{tampon + fait, static_cast<std::size_t>(n - fait)};
    msghdr e{};
    e.msg_iov = &w;
    e.msg_iovlen = 1;
    alignas(cmsghdr) char sortie[CMSG_SPACE(sizeof(int) * 16)];
    if (fait == 0 && !passes.empty()) {  // the descriptors go with the first byte
      e.msg_control = sortie;
      e.msg_controllen = CMSG_SPACE(sizeof(int) * passes.size());
      cmsghdr* c = CMSG_FIRSTHDR(&e);
      c->cmsg_level = SOL_SOCKET;
      c->cmsg_type = SCM_RIGHTS;
      c->cmsg_len = CMSG_LEN(sizeof(int) * passes.size());
      std::memcpy(CMSG_DATA(c), passes.data(), sizeof(int) * passes.size());
    }
    const ssize_t ecrit = sendmsg(vers, &e, MSG_NOSIGNAL);
    if (ecrit <= 0) ok = false;
    else fait += ecrit;
  }
  for (const int fd : passes) close(fd);
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  const bool fichier = argc > 1 && std::strcmp(argv[1], "-f") == 0;
  if (fichier) ++i;
  if (argc - i < 3) {
    std::fprintf(stderr, "usage: %s [-f] N M PLAN [SECONDS]\n", argv[0]);
    return 2;
  }
  const int n = std::atoi(argv[i]), m = std::atoi(argv[i + 1]);
  const std::string plan = argv[i + 2];
  const int secondes = argc - i > 3 ? std::atoi(argv[i + 3]) : 60;
  int hasard = 0;
  if (plan.rfind("hasard:", 0) == 0) hasard = std::atoi(plan.c_str() + 7);
  std::mt19937 tirage(std::random_device{}());

  signal(SIGTERM, arrete);
  signal(SIGINT, arrete);
  signal(SIGPIPE, SIG_IGN);
  sockaddr_un a;
  const socklen_t l = adresse(n, fichier, a);
  int ecoute = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (ecoute < 0 || bind(ecoute, reinterpret_cast<sockaddr*>(&a), l) != 0 || listen(ecoute, 64) != 0) {
    std::perror("mandataire_x: listen");
    return 1;
  }
  std::printf("pret\n");
  std::fflush(stdout);

  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(secondes);
  std::vector<Lien> liens;
  std::vector<std::vector<unsigned char>> debuts;
  std::size_t rang = 0, refusees = 0, passees = 0;
  while (!fin && std::chrono::steady_clock::now() < limite) {
    std::vector<pollfd> p;
    if (ecoute >= 0) p.push_back({ecoute, POLLIN, 0});
    for (const Lien& k : liens) {
      p.push_back({k.client, POLLIN, 0});
      p.push_back({k.serveur, POLLIN, 0});
    }
    if (poll(p.data(), p.size(), 100) <= 0) continue;
    std::size_t j = 0;
    if (ecoute >= 0 && (p[j++].revents & POLLIN) != 0) {
      const int c = accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        const char geste = hasard > 0 ? (std::uniform_int_distribution<int>(1, hasard)(tirage) == 1 ? 'f' : 'p')
                                      : plan[std::min(rang, plan.size() - 1)];
        ++rang;
        if (geste == 'f' || geste == 'v') {
          close(c);
          ++refusees;
          if (geste == 'v') {
            close(ecoute);
            ecoute = -1;
            if (fichier) unlink(chemin(n).c_str());
          }
        } else {
          const int s = versServeur(m);
          if (s < 0) {
            close(c);
            ++refusees;
          } else {
            liens.push_back({c, s, geste == 'c'});
            debuts.emplace_back();
            ++passees;
          }
        }
      }
    }
    for (std::size_t k = 0; k < liens.size(); ++k, j += 2) {
      Lien& x = liens[k];
      bool vivant = true;
      if ((p[j].revents & (POLLIN | POLLHUP | POLLERR)) != 0) vivant = copie(x.client, x.serveur, x.depuisClient, nullptr);
      if (vivant && (p[j + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        vivant = copie(x.serveur, x.client, x.depuisServeur, &debuts[k]);
      if (vivant && x.couper && x.setup == 0 && debuts[k].size() >= 8) {
        const auto& d = debuts[k];
        x.setup = 8 + 4 * (static_cast<std::size_t>(d[6]) | static_cast<std::size_t>(d[7]) << 8);  // little-endian client
        x.depuisClient = 0;  // counted from the setup's answer on
      }
      if (vivant && x.couper && x.setup > 0 && x.depuisServeur >= x.setup && x.depuisClient > 0) vivant = false;
      if (!vivant) ferme(x);
    }
    for (std::size_t k = liens.size(); k-- > 0;)
      if (liens[k].client < 0) {
        liens.erase(liens.begin() + static_cast<std::ptrdiff_t>(k));
        debuts.erase(debuts.begin() + static_cast<std::ptrdiff_t>(k));
      }
  }
  for (Lien& x : liens) ferme(x);
  if (ecoute >= 0) {
    close(ecoute);
    if (fichier) unlink(chemin(n).c_str());
  }
  std::printf("refusees %zu passees %zu\n", refusees, passees);
  return 0;
}
