#pragma once

#include <ctime>

// The calling thread's own CPU time in milliseconds: unlike the wall clock, it leaves out the time
// the thread waits while other processes run, so a frame's work reads the same on a loaded machine.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
