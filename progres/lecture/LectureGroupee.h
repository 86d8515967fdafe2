#pragma once
// A SQLite file system for the journal's readers: the system's own, every
// call passed on to it, except that a database file is read 64 KB at a time
// into a buffer that serves the pages that follow. SQLite reads one page per
// system call; a reader going through a journal in order makes sixteen times
// fewer, and each call costs far more than the copy. The buffer is emptied
// whenever the file may have changed: when a read transaction begins or ends
// (the shared lock taken or given back) and on any write. A block that the
// file's end cuts short is not kept: those pages are read one by one.
#include <sqlite3.h>

// The name to give sqlite3_open_v2 (registered on first use, not as the default).
const char* vfsLectureGroupee();

// For its test: the whole blocks this file system has read since the program started.
long long blocsLusLectureGroupee();
