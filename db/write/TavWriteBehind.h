#pragma once

#include "TavWrite.h"
#include "TavWriteAhead.h"
#include "TavWriteQueue.h"
#include "TavWriteThread.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>

template<typename T> class TavSingleton;

// The program's writer: what the class answered, the end of a round, a quiz, a sign-in, a seat plan and the end of
// a lesson go into the database file off the interface thread, so that the screen never waits for another program
// or the disk. A write handed over is kept in order (TavWriteQueue), recorded beside the file before anything is
// tried (TavWriteAhead, TavSideRecord), and tried until the file takes it (TavWriteThread); the next start writes
// what a kill or a power cut left, each write looking first for what of it is in the file already. What waits holds
// its round and its lesson: no round is ended, and no lesson sent or deleted, without it.
class TavWriteBehind : public QObject
{
    Q_OBJECT
public:
    static TavWriteBehind* getInstance();

    // Hands the write over, after those handed before, and starts the writer when it is not running. Never waits
    // for the disk.
    void hand(const TavWrite& write);
    // At each opening of the database file (TAVDatabase::opened(), and at the writer's making when the file was
    // opened before): what the side record holds goes first, the rounds held open before belong to the file opened
    // then, and the writer's connection is opened anew, to this file. The writer waits for the read-through's
    // verdict.
    void resume();

    // From the start of a round until a write that ends it is written, nothing else ends the round.
    void holdRound(int round, int localRecordID, const QString& lessonUUID);
    // The rounds held open, as far as they belong to the file db is a connection to.
    QSet<int> heldRounds(QSqlDatabase db) const;
    // True while a write of the lesson, or a round of it, waits: the lesson is neither sent nor deleted meanwhile.
    // True as well when that cannot be read.
    bool holdsLesson(QSqlDatabase db, int localRecordID) const;
    // True while a write of the kind of that lesson waits.
    bool waits(TavWrite::Kind kind, int localRecordID, const QString& lessonUUID = QString()) const;
    // Whether the writes kept beside the file are read back, so that waits() knows them; waits up to ms for that.
    bool readBack(int ms) const;

    // At the program's end: what waits gets up to timeoutMs in all to go in, the calling thread's screens painting
    // (user input aside), and the writer is asked to end. A write handed over meanwhile is recorded and tried as the
    // end allows, never a reason to start over. A try that outlives the wait goes on (isRunning()), and what it holds
    // counts as not written. True when everything is in the file; otherwise unwritten() tells what is not, each write
    // with whether the next start has it, and recordedAll() whether it has all.
    bool finish(int timeoutMs = kFinishMs);
    // Any way out of the program: the writer ends after the try under way, trying nothing more; what waits stays in
    // the side record for the next start, named in the log, and unwritten() tells it as after finish(). Waits up to
    // waitMs for the writer's threads, painting nothing, unless finish() or end() gave them their time already since
    // the writer last started. True when they have ended.
    bool end(int waitMs = kFinishMs);
    bool recordedAll() const;
    // True when nothing waits and no try is under way.
    bool isIdle() const;
    struct Unwritten
    {
        TavWrite write;
        bool recorded = false; // the side record holds it: the next start writes it
    };
    // What waits, a try under way first; after finish() or end(), what was left.
    QList<Unwritten> unwritten() const;
    // One line per write not in the file, for the log.
    QStringList describeUnwritten() const;
    // Why the last try failed (a TavWriteCause::Cause); None when none has failed.
    int lastCause() const;
    // Waits up to ms for the writer's threads to end (after finish() or end()); true when they have.
    bool waitForEnd(int ms);
    // True while a thread of the writer runs: after finish() or end(), a try it stopped waiting for.
    bool isRunning() const;

    // While it lives, the writer begins no try, and one that holds the file's write lock gives way at its next
    // statement (waited for at most waitMs): a write of the interface thread then meets no lock of the program's
    // own. ownWriterHolds() tells whether it still did at the end of the wait.
    class Pause
    {
    public:
        explicit Pause(int waitMs);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
        bool ownWriterHolds() const { return m_holds; }

    private:
        bool m_holds = false;
    };

    static constexpr int kFinishMs = 5000;
    static constexpr int kRetryMs = TavWriteThread::kRetryMs;
    static constexpr int kBusyTimeoutMs = TavWriteThread::kBusyTimeoutMs;

signals:
    // From the writer's thread, once per try for each kind, lesson and round that it held (round -1: none). cause
    // is a TavWriteCause::Cause; Refused for a write the file can never take, which is dropped.
    void failed(TavWrite::Kind kind, int localRecordID, int round, int cause);
    void written(TavWrite::Kind kind, int localRecordID, int round);

private:
    friend class TavSingleton<TavWriteBehind>;
    TavWriteBehind();
    ~TavWriteBehind() override = default;

    void startIfIdle();
    // Spins the calling thread's events (user input aside) until done() or the deadline; false at the deadline.
    static bool spinUntil(const std::function<bool()>& done, const QDeadlineTimer& deadline);
    // What waits in the queue, a try under way first.
    QList<Unwritten> queued() const;
    // What waits, kept for unwritten() once the writer has been asked to end.
    void keepWhatIsLeft();

    TavWriteQueue m_queue;
    TavWriteAhead m_ahead;
    TavWriteThread m_thread;
    QList<Unwritten> m_left; // what the last finish() or end() left, until the writer starts again
    bool m_finished = false;
    bool m_ending = false; // finish() or end() waits for the writer
};
