#pragma once

#include "TavWrite.h"
#include "TavWriteQueue.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSqlDatabase>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>

// Tries the writes of the queue on a connection of its own: whatever is recorded and waits goes in as one
// transaction, in the order handed over, each write in a savepoint of its own so that one set aside leaves nothing
// behind. A try that fails (another program holds the file, the disk is full) goes again a second later with what
// came meanwhile. It gives way to a write of the interface thread at once: its statements fail from then on, and
// the try is taken back and made again after it.
class TavWriteThread : public QThread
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
    // Starts the thread anew when it is not running, to the end of the program.
    void startIfIdle();
    // The database file was opened anew: so is the connection.
    void reopen();
    // Why the last try failed (a TavWriteCause::Cause); None when none has failed.
    int lastCause() const;

    // A write of the interface thread asks for the file: no try begins until unpause(), and one under way gives way.
    // True when no try holds the file after at most waitMs.
    bool pause(int waitMs);
    void unpause();

    // Where a try may be stalled from outside: after each write it made, and after its commit. The step returns
    // false to fail the try. Tests put a kill or a slow statement there; nothing else sets it.
    enum class Stage { Written, Committed };
    using Step = std::function<bool(Stage)>;
    static void setStep(const Step& step);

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

private:
    struct Try
    {
        bool written = false;
        bool yielded = false; // a write of the interface thread went first
        bool commitFailed = false; // the file may hold it all the same
        int cause = 0;
        QList<int> setAside; // places in the batch
        QList<int> refused;
    };

    bool waitForBatch(QList<TavWriteQueue::Entry>* batch, bool* reopen);
    // After waitForBatch() gave none: false when the thread was started again meanwhile.
    bool endsNow();
    bool ensureConnection(QSqlDatabase* db, bool reopen);
    Try tryBatch(QSqlDatabase db, const QList<TavWriteQueue::Entry>& batch);
    // One write in a savepoint of its own, when the file holds its lesson (lessons: id to UUID); false when the
    // whole try fails.
    bool tryOne(QSqlDatabase db, const TavWrite& write, const QHash<int, QString>& lessons, int place, Try* result);
    void settleAfter(const Try& result);
    void tell(const QList<TavWriteQueue::Entry>& batch, const Try& result);

    TavWriteQueue* m_queue;
    mutable QMutex m_mutex;
    QWaitCondition m_tryEnded;
    int m_pauses = 0;
    bool m_running = false; // started, and not past its last look at m_ending
    bool m_inTry = false; // a try holds the file's write lock
    std::atomic<bool> m_giveWay { false }; // read by every statement of the thread
    Ending m_ending = Ending::No;
    bool m_reopen = false;
    bool m_failing = false;
    QDeadlineTimer m_nextTry { 0 };
    int m_lastCause = 0;
};
