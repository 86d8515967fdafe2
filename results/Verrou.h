#pragma once
// The exclusive lock that copies of the program take on the results folder
// for the whole of an append.
#include <chrono>
#include <optional>
#include <string>

// Takes the exclusive lock (flock) of the open folder `fd`, waiting at most
// `delai` while another process holds it. The wait sleeps in the kernel, so
// the lock is had as soon as its holder lets it go. Returns nothing once the
// lock is held, or the cause of the failure (for the program's journal).
std::optional<std::string> verrouille(int fd, std::chrono::milliseconds delai);
