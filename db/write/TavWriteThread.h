#pragma once

#include "TavOwnFolder.h"
#include "TavRestartableThread.h"
#include "TavWrite.h"
#include "TavWriteQueue.h"
#include "TavWriteTry.h"

#include <QDeadlineTimer>
#include <QList>
#include <QSqlDatabase>
#include <QWaitCondition>

#include <atomic>

// Tries the writes of the queue on a connection of its own: whatever is recorded and waits goes in as one try
// (TavWriteTry). A try that fails (another program holds the file, the disk is full) goes again a second later with
// what came meanwhile. It gives way to a write of the interface thread at once: no try begins while one asks for the
// file, and one under way gives way, while it waits for the lock or at its next statement, and is made again after it.
class TavWriteThread : public TavRestartableThread
{
    Q_OBJECT
public:
    explicit TavWriteThread(TavWriteQueue* queue);

    enum class Ending {
        No,
        Draining, // tries on, without a pause, until nothing waits
        Stopping // ends after the try under way
    };
    void setEnding(Ending ending);
    // The database file was opened anew: so is the connection.
    void reopen();
    // Why the last try failed (a TavWriteCause::Cause); None when none has failed.
    int lastCause() const;

    // A write of the interface thread asks for the file: no try begins until unpause(), and one under way gives way.
    // True when no try holds the file, nor may take its lock, after at most waitMs.
    bool pause(int waitMs);
    void unpause();

    // How long one try waits for a lock another program holds.
    static constexpr int kBusyTimeoutMs = 1000;
    static constexpr int kRetryMs = 1000;

signals:
    // Once per try for each kind, lesson and round it held (round -1: none). cause is a TavWriteCause::Cause:
    // Refused for a write the file can never take, which is dropped.
    void failed(TavWrite::Kind kind, int localRecordID, int round, int cause);
    void written(TavWrite::Kind kind, int localRecordID, int round);

protected:
    void run() override;
    bool endAsked() const override { return m_ending != Ending::No; }
    void takeBackEnd() override { m_ending = Ending::No; }

private:
    using Try = TavWriteTry::Result;

    bool waitForBatch(QList<TavWriteQueue::Entry>* batch, bool* reopen);
    bool ensureConnection(QSqlDatabase* db, bool reopen);
    // A commit ends with the journal's deletion, which only a sync of the folder puts on the disk.
    bool syncFolder() const;
    // The try is marked as under way before it takes the lock, so that a pause never finds the file free while the
    // lock may be the writer's; false, nothing marked, while a pause holds.
    bool beginTry();
    void endTry(const Try& result);
    // durable: what went in is known to be on the disk.
    void settleAfter(const Try& result, bool durable);
    void tell(const QList<TavWriteQueue::Entry>& batch, const Try& result);

    TavWriteQueue* m_queue;
    TavOwnFolder m_folder; // of the file the connection opened; the writer's thread alone uses it
    QWaitCondition m_tryEnded;
    int m_pauses = 0;
    bool m_inTry = false; // a try holds the file's write lock, or may take it
    std::atomic<bool> m_giveWay { false }; // read by every statement of the thread
    Ending m_ending = Ending::No;
    bool m_reopen = false;
    bool m_failing = false;
    QDeadlineTimer m_nextTry { 0 };
    int m_lastCause = 0;
};
