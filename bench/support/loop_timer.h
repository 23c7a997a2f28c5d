#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

// Wall time per iteration of a benchmark's loop, for the ratio of a path to its floor measured
// earlier in the same run: start it just before the loop, read it just after.
class LoopTimer {
 public:
  LoopTimer() { timer_.start(); }
  double msPerIteration(const benchmark::State& state) const {
    return state.iterations() > 0 ? timer_.nsecsElapsed() / 1e6 / static_cast<double>(state.iterations()) : 0.0;
  }

 private:
  QElapsedTimer timer_;
};
