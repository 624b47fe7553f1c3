#include "platform/processors.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>

#include <algorithm>
#include <cerrno>
#include <thread>

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void AdviseHugePages(void* start, std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const auto from = (reinterpret_cast<uintptr_t>(start) + kHugePage - 1) &
                    ~(kHugePage - 1);
  const auto to = (reinterpret_cast<uintptr_t>(start) + size) & ~(kHugePage - 1);
  if (to > from)
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)start;
  (void)size;
#endif
}

void LowerThreadPriority() {
  // On Linux the nice value belongs to each thread, named by its id.
  constexpr int kSteps = 5;
  const auto self = static_cast<id_t>(gettid());
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, self);
  if (now == -1 && errno != 0)
    return;
  setpriority(PRIO_PROCESS, self, std::min(now + kSteps, 19));
}

void ReleasePages(void* start, std::size_t size) {
  constexpr uintptr_t kPage = 4096;
  const auto from = (reinterpret_cast<uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
  const auto to = (reinterpret_cast<uintptr_t>(start) + size) & ~(kPage - 1);
  if (to > from)
    madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}
