/*
 * Ties the queue, the recording thread (m_ahead) and the writing thread (m_thread) together.
 * hand() queues a write and starts both threads when idle. resume() runs at every opening of the
 * database: it drops holds, reopens the writer's connection and has the side record read back
 * first. finish() and end() ask both threads to end and freeze what is left in m_left. unwritten()
 * and recordedAll() report m_left until a later startIfIdle() clears it. Held rounds and lessons
 * are answered from the queue, checked against the lesson UUIDs the file holds.
 */
#include "TavWriteBehind.h"

#include "Singleton.h"
#include "TAVDatabase.h"
#include "TAV_ClassRecord.h"
#include "TavSideRecord.h"
#include "TavWriteKinds.h"

#include <QEventLoop>
#include <QTimer>
#include <QtDebug>

namespace {

// How long each turn of spinUntil's local event loop runs before done() is asked again.
const int kFinishPollMs = 10;

} // namespace

TavWriteBehind* TavWriteBehind::getInstance()
{
    return TavSingleton<TavWriteBehind>::instance();
}

// m_queue is declared before both threads, so it is already built when they take its address.
TavWriteBehind::TavWriteBehind()
    : m_ahead(&m_queue)
    , m_thread(&m_queue)
{
    // Lets the kind travel through a queued connection to a receiver of failed() or written().
    qRegisterMetaType<TavWrite::Kind>("TavWrite::Kind");
    // Direct connections re-emit on the writer's own thread; each receiver decides how it crosses
    // to its thread.
    connect(&m_thread, &TavWriteThread::failed, this, &TavWriteBehind::failed, Qt::DirectConnection);
    connect(&m_thread, &TavWriteThread::written, this, &TavWriteBehind::written, Qt::DirectConnection);
    // What the last run could not write goes first, into the file that is open.
    TAVDatabase* database = TAVDatabase::getInstance();
    connect(database, &TAVDatabase::opened, this, &TavWriteBehind::resume, Qt::DirectConnection);
    // When the file was opened before the writer was made, opened() has fired already, so resume()
    // runs here once.
    if (database->openings() > 0)
        resume();
}

void TavWriteBehind::startIfIdle()
{
    // While the writer ends, a thread that has ended already runs once more to its end.
    const bool goOn = !m_ending;
    // A new start after finish() or end() drops the frozen m_left, and unwritten() reads the live
    // queue again.
    if (goOn && m_finished) {
        m_finished = false;
        m_left.clear();
    }
    m_ahead.startIfIdle(goOn);
    m_thread.startIfIdle(goOn);
}

void TavWriteBehind::hand(const TavWrite& write)
{
    m_queue.hand(write);
    startIfIdle();
}

void TavWriteBehind::resume()
{
    // What was held belongs to the file opened before.
    m_queue.dropHolds();
    // The reopen and loadFirst() both come before the start, so the first pass of the recording
    // thread reads the record back before it records anything new.
    m_thread.reopen();
    m_ahead.loadFirst();
    startIfIdle();
}

void TavWriteBehind::holdRound(int round, int localRecordID, const QString& lessonUUID)
{
    if (round != -1)
        m_queue.holdRound(round, localRecordID, lessonUUID);
}

QSet<int> TavWriteBehind::heldRounds(QSqlDatabase db) const
{
    // The lessons of all candidate rounds are looked up in one query. A round counts when its
    // lesson's UUID in db equals the one it was held with, so a round held for another file is
    // left out.
    const QHash<int, TavWriteQueue::Held> candidates = m_queue.roundsHeld();
    QSet<int> lessons;
    for (const TavWriteQueue::Held& held : candidates)
        lessons.insert(held.localRecordID);
    QHash<int, QString> uuids;
    const bool known = TAV_ClassRecord::getInstance()->selectUUIDs(db, lessons, &uuids);
    QSet<int> rounds;
    for (auto it = candidates.constBegin(); it != candidates.constEnd(); ++it) {
        // Not known: a round kept open a while longer costs nothing, one ended without its answers costs them.
        if (!known || uuids.value(it->localRecordID) == it->lessonUUID)
            rounds.insert(it.key());
    }
    return rounds;
}

bool TavWriteBehind::holdsLesson(QSqlDatabase db, int localRecordID) const
{
    const QSet<QString> uuids = m_queue.lessonsHeld(localRecordID);
    if (uuids.isEmpty())
        return false;
    QHash<int, QString> stored;
    // A failed lookup counts as held; a lesson whose UUID in db is not among those held (the same
    // id in another file) does not.
    return !TAV_ClassRecord::getInstance()->selectUUIDs(db, { localRecordID }, &stored)
        || uuids.contains(stored.value(localRecordID));
}

bool TavWriteBehind::waits(TavWrite::Kind kind, int localRecordID, const QString& lessonUUID) const
{
    // An empty lessonUUID matches any write of that kind and lesson; after finish() or end() this
    // reads m_left, otherwise the queue.
    for (const Unwritten& left : unwritten()) {
        const TavWrite& write = left.write;
        if (write.kind == kind && write.localRecordID == localRecordID
            && (lessonUUID.isEmpty() || write.lessonUUID == lessonUUID))
            return true;
    }
    return false;
}

bool TavWriteBehind::readBack(int ms) const
{
    return m_queue.waitUntilLoaded(QDeadlineTimer(ms));
}

bool TavWriteBehind::isIdle() const
{
    return m_queue.isIdle();
}

bool TavWriteBehind::recordedAll() const
{
    if (m_finished) {
        for (const Unwritten& left : m_left) {
            if (!left.recorded)
                return false;
        }
        return true;
    }
    return m_queue.allRecorded();
}

QList<TavWriteBehind::Unwritten> TavWriteBehind::unwritten() const
{
    return m_finished ? m_left : queued();
}

QList<TavWriteBehind::Unwritten> TavWriteBehind::queued() const
{
    QList<Unwritten> writes;
    for (const TavWriteQueue::Entry& entry : m_queue.entries())
        writes.append({ entry.write, entry.recording == TavWriteQueue::Recording::Recorded });
    return writes;
}

QStringList TavWriteBehind::describeUnwritten() const
{
    QStringList lines;
    for (const Unwritten& left : unwritten())
        lines << TavWriteKinds::describe(left.write)
                + (left.recorded ? QStringLiteral(" (recorded for the next start)")
                                 : QStringLiteral(" (recorded nowhere)"));
    return lines;
}

int TavWriteBehind::lastCause() const
{
    return m_thread.lastCause();
}

// Each turn runs the local loop until a 10 ms single shot quits it, then asks done() again. The
// deadline is checked only between turns, so it may be passed by about one turn.
bool TavWriteBehind::spinUntil(const std::function<bool()>& done, const QDeadlineTimer& deadline)
{
    // The screen goes on painting; the teacher's clicks wait until this is over.
    QEventLoop loop;
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTimer::singleShot(kFinishPollMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

bool TavWriteBehind::finish(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    if (isRunning()) {
        m_ending = true;
        // What waits goes in; the try under way at the deadline is given the time of its wait for the lock.
        m_thread.setEnding(TavWriteThread::Ending::Draining);
        spinUntil([this] { return m_queue.isIdle(); },
                  QDeadlineTimer(qMax<qint64>(0, deadline.remainingTime() - kBusyTimeoutMs)));
        m_thread.setEnding(TavWriteThread::Ending::Stopping);
        m_ahead.end();
        // Stopping and the end of the recording thread get whatever remains of the same deadline.
        if (!spinUntil([this] { return !isRunning(); }, deadline))
            qWarning() << "****pending writes: a try is still waiting for the disk as the program ends";
        m_ending = false;
    }
    keepWhatIsLeft();
    // Also reached when no thread ran: true only when the queue holds nothing at this point.
    return m_left.isEmpty();
}

bool TavWriteBehind::end(int waitMs)
{
    // A later end() asks nothing again and waits for nothing; it only reports whether a thread
    // still runs.
    if (m_finished)
        return !isRunning();
    m_ending = true;
    m_thread.setEnding(TavWriteThread::Ending::Stopping);
    m_ahead.end();
    waitForEnd(waitMs);
    m_ending = false;
    keepWhatIsLeft();
    if (!m_left.isEmpty()) {
        qWarning() << "****pending writes: the writer ends with" << m_left.size() << "writes not in the database file";
        for (const QString& line : describeUnwritten())
            qWarning().noquote() << "****" + line;
    }
    return !isRunning();
}

void TavWriteBehind::keepWhatIsLeft()
{
    m_left = queued();
    m_finished = true;
    // A try still under way holds entries of the record, and may hold its lock through a slow flush.
    if (!isRunning())
        TavSideRecord::getInstance()->close();
}

bool TavWriteBehind::isRunning() const
{
    return m_thread.isRunning() || m_ahead.isRunning();
}

bool TavWriteBehind::waitForEnd(int ms)
{
    const QDeadlineTimer deadline(ms);
    // One deadline for both threads: the recording thread gets only what the writer's wait left of
    // it.
    return m_thread.wait(deadline) && m_ahead.wait(deadline);
}

TavWriteBehind::Pause::Pause(int waitMs)
    : m_holds(!getInstance()->m_thread.pause(waitMs))
{
}

TavWriteBehind::Pause::~Pause()
{
    getInstance()->m_thread.unpause();
}
