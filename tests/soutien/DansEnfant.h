#pragma once
// Runs a piece of a test in a child process, as nobody when asked: tests run
// as root, and root writes over any file mode and into any folder.
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

inline constexpr uid_t personne = 65534;  // nobody / nogroup

// Runs f in a child (as nobody when `sansPrivileges` and we are root) and
// returns what it returned; a child that did not end well fails the test.
inline std::string dansEnfant(const std::function<std::string()>& f, bool sansPrivileges = false) {
  int tube[2];
  if (pipe(tube) != 0) return "pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(tube[0]);
    if (sansPrivileges && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(personne) != 0 || setuid(personne) != 0))
      _exit(3);
    const std::string r = f();
    const bool ok = write(tube[1], r.data(), r.size()) == static_cast<ssize_t>(r.size());
    _exit(ok ? 0 : 4);
  }
  close(tube[1]);
  std::string r;
  char tampon[512];
  for (ssize_t n; (n = read(tube[0], tampon, sizeof tampon)) > 0;) r.append(tampon, static_cast<std::size_t>(n));
  close(tube[0]);
  int statut = 0;
  waitpid(pid, &statut, 0);
  EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "child status " << statut;
  return r;
}
