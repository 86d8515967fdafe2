/*
 * Builds the whole prefixed line first, then writes it unbuffered to stderr, adding a newline only
 * if missing.
 */
#include "Journal.h"

#include <cerrno>
#include <string>

#include <unistd.h>

void journal(std::string_view ligne) {
  std::string texte = program_invocation_short_name;
  texte += ": ";
  texte += ligne;
  if (texte.empty() || texte.back() != '\n') texte += '\n';
  std::string_view reste = texte;
  while (!reste.empty()) {
    const ssize_t ecrit = ::write(STDERR_FILENO, reste.data(), reste.size());
    if (ecrit < 0 && errno == EINTR) continue;
    if (ecrit <= 0) return;  // nowhere to write: nothing more to do
    // After a partial write, the loop goes on with the unwritten rest.
    reste.remove_prefix(static_cast<std::size_t>(ecrit));
  }
}
