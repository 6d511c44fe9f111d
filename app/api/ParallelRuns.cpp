#include "api/ParallelRuns.h"

#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <exception>
#include <numeric>
#include <vector>

namespace tamsora {

size_t parallelRunCount(size_t count)
{
    constexpr size_t kLongList = 2048;
    constexpr size_t kLeastPerRun = 256;
    if (count < kLongList)
        return 1;
    // A few runs per core, so that a core slowed by other work does not hold up the rest.
    return std::min(count / kLeastPerRun, size_t(std::max(1, QThread::idealThreadCount())) * 2);
}

void forEachRun(size_t runs, const std::function<void(size_t)>& work, QThreadPool* pool)
{
    if (runs <= 1) {
        if (runs == 1)
            work(0);
        return;
    }
    std::vector<std::exception_ptr> failures(runs);
    std::vector<size_t> indexes(runs);
    std::iota(indexes.begin(), indexes.end(), size_t(0));
    // Waiting on the map runs it on the calling thread when the pool has no thread free, so
    // calling this from a worker of the same pool cannot wait on itself.
    QtConcurrent::blockingMap(pool ? pool : QThreadPool::globalInstance(), indexes, [&](size_t run) {
        try {
            work(run);
        } catch (...) {
            failures[run] = std::current_exception();
        }
    });
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
}

}  // namespace tamsora
