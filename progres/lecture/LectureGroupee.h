#pragma once
// A SQLite file system for the journal's readers: the system's own, every
// call passed on to it, except that a database file is read 64 KB at a time
// into a buffer that serves the pages that follow. SQLite reads one 4 KB page
// per system call; a reader going through a journal in order now makes
// sixteen times fewer (19,000 calls for 1,000,000 events, about a tenth of
// the readers' processor time). The buffer is emptied whenever the file may
// have changed: when a read transaction begins or ends (the shared lock taken
// or given back) and on any write. A block that the file's end cuts short is
// not kept: those pages are read one by one, as before.
#include <sqlite3.h>

// The name to give sqlite3_open_v2 (registered on first use, not as the default).
const char* vfsLectureGroupee();

// For its test: the reads of whole blocks made by this file system since the program started.
long long blocsLusLectureGroupee();
