#pragma once

#include "TavWrite.h"
#include "TavWriteQueue.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>

// One try of the writer on its own connection: the file's write lock, then each write of the batch in a savepoint of
// its own, in the order handed over, and one commit. A write whose lesson the file does not hold, or whose data does
// not fit its kind, is set aside, nothing of it kept. While giveWay is set the try gives way: before the lock, while it
// waits for it, or at its next statement.
class TavWriteTry
{
public:
    struct Result
    {
        bool written = false;
        bool yielded = false; // a write of the interface thread went first
        bool commitFailed = false; // the file may hold it all the same
        int cause = 0; // a TavWriteCause::Cause
        QList<int> setAside; // places in the batch
        QList<int> refused;
    };

    // Where a try may be stalled from outside: right after it took the write lock, after each write it made, and
    // after its commit. The step returns false to fail the try. Tests put a kill or a slow statement there; nothing
    // else sets it.
    enum class Stage { Locked, Written, Committed };
    using Step = std::function<bool(Stage)>;
    static void setStep(const Step& step);

    // The lock of another program is waited for lockWaitMs at most, in slices of kLockSliceMs, each followed by a
    // look at giveWay.
    static Result run(QSqlDatabase db, const QList<TavWriteQueue::Entry>& batch, const std::atomic<bool>& giveWay,
                      int lockWaitMs);

    static constexpr int kLockSliceMs = 5;

private:
    static bool takeWriteLock(QSqlDatabase db, const std::atomic<bool>& giveWay, int lockWaitMs, Result* result);
    // One write in a savepoint of its own, when the file holds its lesson (lessons: id to UUID); false when the
    // whole try fails.
    static bool tryOne(QSqlDatabase db, const TavWrite& write, const QHash<int, QString>& lessons, int place,
                       Result* result);
};
