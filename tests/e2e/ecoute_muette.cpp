// A sound server that accepts connections and never answers: listens on a
// free TCP port of 127.0.0.1, prints the port, then accepts and keeps every
// connection open without reading or writing, until it is killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 16) != 0) return 1;
  socklen_t n = sizeof a;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) return 1;
  std::printf("%d\n", ntohs(a.sin_port));
  std::fflush(stdout);
  std::vector<int> ouvertes;
  for (;;) {
    const int c = accept(s, nullptr, nullptr);
    if (c >= 0) ouvertes.push_back(c);
  }
}
