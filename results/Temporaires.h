#pragma once
// The temporary files of a rewrite of the results file, named
// ".<file name>.<process id>.<number>.tmp" beside the file. A copy of the
// program creates one only while it holds the folder's lock, and removes it
// before letting go; so one found by the holder of the lock was left by a copy
// that was killed mid-write (nearly a whole copy of the file each time).
#include <initializer_list>
#include <string>
#include <string_view>

// The name of the `numero`-th temporary file of process `pid` for the file `nom`.
std::string nomTemporaire(std::string_view nom, long pid, unsigned numero);

// Whether `candidat` has exactly the form of a temporary file's name for the file `nom`.
bool estNomTemporaire(std::string_view candidat, std::string_view nom);

// Removes, in the folder open as `dossierFd` (whose lock the caller holds),
// the regular files named as temporary files of one of `noms`; folders,
// symbolic links and every other name are left alone. Returns how many went.
int retireDebris(int dossierFd, std::initializer_list<std::string_view> noms);
