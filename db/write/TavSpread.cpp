/*
 * Spreads count independent calls over the calling thread and a local pool, every thread taking
 * the next index from one shared atomic counter until it passes count.
 */
#include "TavSpread.h"

#include <QThread>
#include <QThreadPool>

#include <atomic>

namespace TavSpread {

namespace {

// Fewer than this is not worth a thread.
const int kLeastPerThread = 64;
const int kMostThreads = 4;

} // namespace

void forEach(int count, const std::function<void(int)>& body)
{
    // A thread needs 64 entries: 200 entries on eight cores give 200/64 = 3 threads, and fewer
    // than 128 entries stay on the caller.
    const int threads = qBound(1, qMin(QThread::idealThreadCount(), count / kLeastPerThread), kMostThreads);
    std::atomic<int> next { 0 };
    const auto work = [&next, &body, count] {
        for (int i = next++; i < count; i = next++)
            body(i);
    };
    if (threads == 1) {
        work();
        return;
    }
    QThreadPool pool;
    pool.setMaxThreadCount(threads - 1);
    for (int t = 1; t < threads; ++t)
        pool.start(work);
    work();
    pool.waitForDone();
}

} // namespace TavSpread
