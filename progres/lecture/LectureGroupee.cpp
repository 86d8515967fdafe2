/*
 * Builds a SQLite file system that wraps each file opened by the system's own. SQLite allocates
 * one memory block per open file, and ouvre lays it out as a Fichier followed by the system's file
 * object. Later calls arrive through methodes, find that object through reel and are forwarded to
 * it; reads of a main database file go through a 64 KB block held by the Fichier. Open files share
 * nothing but the system's file system, the registered one and a counter. vfsLectureGroupee has to
 * run before a file is opened, because it sets what ouvre forwards to.
 */
#include "LectureGroupee.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {
// SQLite's page sizes are powers of two up to 65536, so a whole page lies inside one block that
// starts at a multiple of this size.
constexpr int tailleBloc = 64 * 1024;

// Readers on several threads may add to it. Relaxed order is enough, since no other data is
// published through it.
std::atomic<long long> blocsLus{0};

// Our part of an open file, followed in the same memory by the system's.
struct Fichier {
  // Has to stay the first member: SQLite knows only this address, and the functions below cast it
  // back to Fichier.
  sqlite3_file base;       // its methods: ours
  sqlite3_file* reel;      // the system's, just after this struct
  char* bloc;              // tailleBloc bytes for a database file, null otherwise
  // File offset of the block's first byte, meaningful only while longueurBloc is not 0.
  sqlite3_int64 debutBloc;
  int longueurBloc;        // 0: nothing kept
};
static_assert(sizeof(Fichier) % 8 == 0);  // the system's part after it stays aligned

sqlite3_vfs* systeme = nullptr;  // set once, before the file system is registered

sqlite3_file* reel(sqlite3_file* f) { return reinterpret_cast<Fichier*>(f)->reel; }
// Forgets the contents but keeps the memory, so the next read loads a block again.
void vide(sqlite3_file* f) { reinterpret_cast<Fichier*>(f)->longueurBloc = 0; }

int ferme(sqlite3_file* f) {
  auto* p = reinterpret_cast<Fichier*>(f);
  const int rc = p->reel->pMethods != nullptr ? p->reel->pMethods->xClose(p->reel) : SQLITE_OK;
  // Files other than a main database have no block here, and sqlite3_free accepts null.
  sqlite3_free(p->bloc);
  p->bloc = nullptr;
  return rc;
}

// Serves the range from the block, loading it first when the range is not wholly inside. With
// nothing kept, a 4096-byte read at 69632 loads the block at 65536 and copies from its byte 4096;
// the next page then needs no system call. Requests larger than a block, or on a file without one,
// go straight to the system.
int lis(sqlite3_file* f, void* destination, int n, sqlite3_int64 position) {
  auto* p = reinterpret_cast<Fichier*>(f);
  sqlite3_file* r = p->reel;
  if (p->bloc == nullptr || n > tailleBloc) return r->pMethods->xRead(r, destination, n, position);
  if (p->longueurBloc == 0 || position < p->debutBloc || position + n > p->debutBloc + p->longueurBloc) {
    // The block that holds the asked range (from its first byte when the range straddles two).
    sqlite3_int64 debut = position / tailleBloc * tailleBloc;
    // A read of 100 bytes at 65500 would run past the block starting at 0, so the block starts at
    // 65500 instead. It then holds the whole range, since n is at most tailleBloc.
    if (position + n > debut + tailleBloc) debut = position;
    // Marked empty before loading: a read that fails or stops short may already have overwritten
    // part of the old block, which must not be served afterwards.
    p->longueurBloc = 0;
    const int rc = r->pMethods->xRead(r, p->bloc, tailleBloc, debut);
    // Asking again for just the wanted range gives SQLite the result that belongs to it: a page
    // wholly present near the file's end succeeds although the full block did not.
    if (rc != SQLITE_OK) return r->pMethods->xRead(r, destination, n, position);  // the file's end, or an error
    p->debutBloc = debut;
    p->longueurBloc = tailleBloc;
    blocsLus.fetch_add(1, std::memory_order_relaxed);
  }
  std::memcpy(destination, p->bloc + (position - p->debutBloc), static_cast<std::size_t>(n));
  return SQLITE_OK;
}

// The block is dropped before the write, whatever its result, because even a failed write may have
// changed some bytes.
int ecris(sqlite3_file* f, const void* source, int n, sqlite3_int64 position) {
  vide(f);
  return reel(f)->pMethods->xWrite(reel(f), source, n, position);
}
int tronque(sqlite3_file* f, sqlite3_int64 taille) {
  vide(f);
  return reel(f)->pMethods->xTruncate(reel(f), taille);
}
int synchronise(sqlite3_file* f, int drapeaux) { return reel(f)->pMethods->xSync(reel(f), drapeaux); }
int taille(sqlite3_file* f, sqlite3_int64* t) { return reel(f)->pMethods->xFileSize(reel(f), t); }
int verrouille(sqlite3_file* f, int niveau) {
  vide(f);  // a transaction begins (or grows towards a write)
  return reel(f)->pMethods->xLock(reel(f), niveau);
}
int deverrouille(sqlite3_file* f, int niveau) {
  vide(f);
  return reel(f)->pMethods->xUnlock(reel(f), niveau);
}
int reserve(sqlite3_file* f, int* r) { return reel(f)->pMethods->xCheckReservedLock(reel(f), r); }
int controle(sqlite3_file* f, int op, void* arg) { return reel(f)->pMethods->xFileControl(reel(f), op, arg); }
int secteur(sqlite3_file* f) { return reel(f)->pMethods->xSectorSize(reel(f)); }
int caracteristiques(sqlite3_file* f) { return reel(f)->pMethods->xDeviceCharacteristics(reel(f)); }
int partage(sqlite3_file* f, int i, int t, int e, void volatile** m) {
  const sqlite3_io_methods* m0 = reel(f)->pMethods;
  // methodes announces version 3 whatever the system's file offers, so the shared-memory and
  // mapping calls have to check the real version and pointer each time.
  return m0->iVersion >= 2 && m0->xShmMap != nullptr ? m0->xShmMap(reel(f), i, t, e, m) : SQLITE_IOERR_SHMMAP;
}
int verrouPartage(sqlite3_file* f, int o, int n, int d) {
  const sqlite3_io_methods* m0 = reel(f)->pMethods;
  return m0->iVersion >= 2 && m0->xShmLock != nullptr ? m0->xShmLock(reel(f), o, n, d) : SQLITE_IOERR_SHMLOCK;
}
void barriere(sqlite3_file* f) {
  const sqlite3_io_methods* m0 = reel(f)->pMethods;
  if (m0->iVersion >= 2 && m0->xShmBarrier != nullptr) m0->xShmBarrier(reel(f));
}
int finPartage(sqlite3_file* f, int e) {
  const sqlite3_io_methods* m0 = reel(f)->pMethods;
  return m0->iVersion >= 2 && m0->xShmUnmap != nullptr ? m0->xShmUnmap(reel(f), e) : SQLITE_OK;
}
int projette(sqlite3_file* f, sqlite3_int64 o, int n, void** pp) {
  const sqlite3_io_methods* m0 = reel(f)->pMethods;
  if (m0->iVersion >= 3 && m0->xFetch != nullptr) return m0->xFetch(reel(f), o, n, pp);
  *pp = nullptr;
  return SQLITE_OK;
}
int finProjection(sqlite3_file* f, sqlite3_int64 o, void* p) {
  const sqlite3_io_methods* m0 = reel(f)->pMethods;
  return m0->iVersion >= 3 && m0->xUnfetch != nullptr ? m0->xUnfetch(reel(f), o, p) : SQLITE_OK;
}

const sqlite3_io_methods methodes = {
    .iVersion = 3,
    .xClose = ferme,
    .xRead = lis,
    .xWrite = ecris,
    .xTruncate = tronque,
    .xSync = synchronise,
    .xFileSize = taille,
    .xLock = verrouille,
    .xUnlock = deverrouille,
    .xCheckReservedLock = reserve,
    .xFileControl = controle,
    .xSectorSize = secteur,
    .xDeviceCharacteristics = caracteristiques,
    .xShmMap = partage,
    .xShmLock = verrouPartage,
    .xShmBarrier = barriere,
    .xShmUnmap = finPartage,
    .xFetch = projette,
    .xUnfetch = finProjection,
};

// The system's xOpen is given systeme rather than the wrapper it was called through, and its file
// object is the memory just after ours.
int ouvre(sqlite3_vfs*, sqlite3_filename nom, sqlite3_file* f, int drapeaux, int* sortie) {
  auto* p = reinterpret_cast<Fichier*>(f);
  // Zeroing leaves pMethods null, which tells SQLite not to call xClose if the opening fails with
  // nothing to close.
  std::memset(p, 0, sizeof(Fichier));
  p->reel = reinterpret_cast<sqlite3_file*>(p + 1);
  const int rc = systeme->xOpen(systeme, nom, p->reel, drapeaux, sortie);
  if (p->reel->pMethods == nullptr) return rc;  // nothing to close
  if (rc == SQLITE_OK && (drapeaux & SQLITE_OPEN_MAIN_DB) != 0)
    p->bloc = static_cast<char*>(sqlite3_malloc(tailleBloc));  // none: every read passed on
  // Also done when rc is an error but the system has set its methods: SQLite then calls xClose,
  // which must reach the system's file.
  p->base.pMethods = &methodes;
  return rc;
}

// SQLite keeps the pointer it is given at registration, so this object has to last as long as the
// program.
sqlite3_vfs vfs{};
}  // namespace

const char* vfsLectureGroupee() {
  static std::once_flag une;
  std::call_once(une, [] {
    systeme = sqlite3_vfs_find(nullptr);
    vfs = *systeme;  // the system's other calls as they are (they do not depend on which file system calls them)
    vfs.pNext = nullptr;
    vfs.zName = "tonalites-lecture-groupee";
    // SQLite allocates this many bytes per file: room for our part and for the system's after it.
    vfs.szOsFile = static_cast<int>(sizeof(Fichier)) + systeme->szOsFile;
    vfs.xOpen = ouvre;
    sqlite3_vfs_register(&vfs, 0);
  });
  return vfs.zName;
}

long long blocsLusLectureGroupee() { return blocsLus.load(std::memory_order_relaxed); }
