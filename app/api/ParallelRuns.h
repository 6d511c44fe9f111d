#pragma once
// Work over a long list spread over the cores in contiguous runs: a large vault's reply, its
// records and their conversion each take long enough on one core to be felt.

#include <cstddef>
#include <functional>

class QThreadPool;

namespace tamsora {

// How many runs a list of `count` elements is worked through in: one (on the caller's
// thread) unless the list is long enough for the hand-over to pay.
size_t parallelRunCount(size_t count);

// The first element of run `run` of `runs` over `count` elements (run == runs gives count).
inline size_t runStart(size_t run, size_t runs, size_t count) { return run * count / runs; }

// Runs `work(run)` for every run below `runs` on `pool` (the global pool when none), the
// caller's thread included, and returns when all are done. When runs throw, the exception of the earliest is
// rethrown: the runs are contiguous, so it is the one going element by element would have
// met first.
void forEachRun(size_t runs, const std::function<void(size_t)>& work, QThreadPool* pool = nullptr);

}  // namespace tamsora
