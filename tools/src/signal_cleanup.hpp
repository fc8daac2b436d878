#pragma once
// SIGINT and SIGTERM on the command line: the unfinished temporary files of saves in progress are
// removed (backend::AtomicFile::removeUnfinished), then the program ends by the signal as it
// would have without us, so a shell or a script sees the usual status. An export interrupted
// with Ctrl+C leaves neither a half-written chart nor a hidden temporary file behind.

// Call once at the start of main, before any other thread starts: the two signals are blocked
// in every thread and taken by a watcher instead, one of the process's helpers (core/parallel),
// which it keeps for the rest of the run. A program exec'd from here inherits
// the blocked signals and must call this again.
void removeUnfinishedOnSignals();
