#pragma once
// The program is asked to end: set by the exit button, a closed window or
// SIGTERM/SIGINT, read by whatever runs long (a running avalanche stops at
// its next chord). demandeFin() only stores a lock-free atomic flag, so a
// signal handler may call it; the window then closes once the running
// handler has returned.
void demandeFin();
bool finDemandee();
void annuleDemandeFin();  // clears the request (a test starting afresh)
