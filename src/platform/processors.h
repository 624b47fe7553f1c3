// The processors the program may run on, and the memory it fills.
#pragma once

#include <cstddef>

// How many processors this process may run on: those of its affinity mask
// (taskset, a container's CPU set), or those of the machine when the
// system does not tell; at least 1.
int UsableProcessors();

// Asks the system to back the size bytes at start with huge pages where
// it can (the whole 2 MiB pages inside them), so that filling a large
// buffer takes a few page faults instead of thousands. Only advice: it
// changes nothing else, and does nothing where the system has no such
// pages.
void AdviseHugePages(void* start, std::size_t size);

// Lowers the calling thread's scheduling priority (its nice value, by a
// few steps), and so that of the threads it starts from then on: for work
// done in the background, so that the thread that answers the user comes
// first.
void LowerThreadPriority();

// Gives the system back the memory of the whole pages inside the size
// bytes at start, which the caller will not read again: they are no longer
// counted as the process's, and would read as zeros.
void ReleasePages(void* start, std::size_t size);
