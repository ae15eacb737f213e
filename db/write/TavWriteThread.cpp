#include "TavWriteThread.h"

#include "TAVDatabase.h"
#include "TAV_ClassRecord.h"
#include "TavSideRecord.h"
#include "TavStatement.h"
#include "TavWriteCause.h"
#include "TavWriteKinds.h"

#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace {

const char* const kConnection = "tavWriteBehind";

// A statement of the thread's own (BEGIN, COMMIT, a savepoint): it runs also while the thread gives way.
bool execute(QSqlDatabase db, const QString& statement, int* cause = nullptr)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    if (cause)
        *cause = TavWriteCause::of(query.lastError());
    qWarning().noquote() << QStringLiteral("****pending writes: ") + statement + QStringLiteral(": ")
            + TavStatement::errorText(query.lastError());
    return false;
}

QMutex g_stepMutex;

TavWriteThread::Step& stepHook()
{
    static TavWriteThread::Step step;
    return step;
}

bool step(TavWriteThread::Stage stage)
{
    TavWriteThread::Step hook;
    {
        QMutexLocker locker(&g_stepMutex);
        hook = stepHook();
    }
    return !hook || hook(stage);
}

} // namespace

void TavWriteThread::setStep(const Step& hook)
{
    QMutexLocker locker(&g_stepMutex);
    stepHook() = hook;
}

TavWriteThread::TavWriteThread(TavWriteQueue* queue)
    : m_queue(queue)
{
}

void TavWriteThread::setEnding(Ending ending)
{
    {
        QMutexLocker locker(&m_mutex);
        m_ending = ending;
    }
    m_queue->wake();
}

void TavWriteThread::startIfIdle()
{
    QMutexLocker locker(&m_mutex);
    // A thread still ending (a try the program's end stopped waiting for) goes on instead of ending.
    m_ending = Ending::No;
    if (m_running)
        return;
    m_running = true;
    locker.unlock();
    wait();
    start();
}

void TavWriteThread::reopen()
{
    QMutexLocker locker(&m_mutex);
    m_reopen = true;
}

int TavWriteThread::lastCause() const
{
    QMutexLocker locker(&m_mutex);
    return m_lastCause;
}

bool TavWriteThread::pause(int waitMs)
{
    QMutexLocker locker(&m_mutex);
    ++m_pauses;
    m_giveWay = true;
    const QDeadlineTimer deadline(waitMs);
    while (m_inTry && !deadline.hasExpired())
        m_tryEnded.wait(&m_mutex, deadline);
    return !m_inTry;
}

void TavWriteThread::unpause()
{
    {
        QMutexLocker locker(&m_mutex);
        if (--m_pauses == 0)
            m_giveWay = false;
    }
    m_queue->wake();
}

void TavWriteThread::run()
{
    TavStatement::setGiveWay(&m_giveWay);
    QSqlDatabase db;
    QList<TavWriteQueue::Entry> batch;
    bool reopen = false;
    for (;;) {
        if (!waitForBatch(&batch, &reopen)) {
            if (endsNow())
                break;
            continue;
        }
        Try result;
        if (ensureConnection(&db, reopen))
            result = tryBatch(db, batch);
        else
            result.cause = TavWriteCause::Other;
        {
            QMutexLocker locker(&m_mutex);
            m_inTry = false;
            m_tryEnded.wakeAll();
            if (!result.written && !result.yielded) {
                m_failing = true;
                m_nextTry = QDeadlineTimer(kRetryMs);
                m_lastCause = result.cause;
            } else if (result.written) {
                m_failing = false;
            }
        }
        settleAfter(result);
        tell(batch, result);
    }
    TavStatement::setGiveWay(nullptr);
    db = QSqlDatabase();
    if (QSqlDatabase::contains(QLatin1String(kConnection)))
        TAVDatabase::getInstance()->closeOwnDbCon(QLatin1String(kConnection));
}

bool TavWriteThread::endsNow()
{
    QMutexLocker locker(&m_mutex);
    if (m_ending == Ending::No)
        return false;
    m_running = false;
    return true;
}

bool TavWriteThread::waitForBatch(QList<TavWriteQueue::Entry>* batch, bool* reopen)
{
    quint64 seen = 0;
    for (;;) {
        QDeadlineTimer until(QDeadlineTimer::Forever);
        {
            QMutexLocker locker(&m_mutex);
            if (m_ending == Ending::Stopping)
                return false;
            // A write of the interface thread goes first; it is short. At the end nothing waits for the retry.
            const bool due = m_ending == Ending::Draining || !m_failing || m_nextTry.hasExpired();
            if (m_pauses == 0 && due) {
                *batch = m_queue->takeBatch();
                if (!batch->isEmpty()) {
                    *reopen = m_reopen;
                    m_reopen = false;
                    return true;
                }
            } else if (m_pauses == 0) {
                until = m_nextTry;
            }
            if (m_ending == Ending::Draining && m_queue->isIdle())
                return false;
        }
        m_queue->waitForChange(&seen, until);
    }
}

bool TavWriteThread::ensureConnection(QSqlDatabase* db, bool reopen)
{
    TAVDatabase* database = TAVDatabase::getInstance();
    // A connection that did not open is opened again at the next try, and one to a file opened before the current
    // one is opened anew.
    if (db->isOpen() && !reopen)
        return true;
    *db = QSqlDatabase();
    if (QSqlDatabase::contains(QLatin1String(kConnection)))
        database->closeOwnDbCon(QLatin1String(kConnection));
    *db = database->openOwnDbCon(QLatin1String(kConnection), kBusyTimeoutMs);
    return db->isOpen();
}

TavWriteThread::Try TavWriteThread::tryBatch(QSqlDatabase db, const QList<TavWriteQueue::Entry>& batch)
{
    Try result;
    // The write lock is taken first, so that the busy time-out applies and no read lock has to be raised.
    if (!execute(db, QStringLiteral("BEGIN IMMEDIATE"), &result.cause))
        return result;
    {
        QMutexLocker locker(&m_mutex);
        result.yielded = m_pauses > 0;
        m_inTry = !result.yielded;
    }
    if (result.yielded) {
        execute(db, QStringLiteral("ROLLBACK"));
        return result;
    }
    QSet<int> ids;
    for (const TavWriteQueue::Entry& entry : batch)
        ids.insert(entry.write.localRecordID);
    QHash<int, QString> lessons;
    bool ok = TAV_ClassRecord::getInstance()->selectUUIDs(db, ids, &lessons);
    for (int i = 0; ok && i < batch.size(); ++i)
        ok = tryOne(db, batch.at(i).write, lessons, i, &result);
    result.yielded = !ok && m_giveWay;
    if (!ok && result.cause == 0)
        result.cause
            = result.yielded ? int(TavWriteCause::None) : int(TavWriteCause::fromCode(TavStatement::lastFailureCode()));
    if (ok && !execute(db, QStringLiteral("COMMIT"), &result.cause)) {
        ok = false;
        result.commitFailed = true;
    }
    if (ok)
        step(Stage::Committed);
    // A COMMIT refused as busy leaves the transaction open, and with it the write lock: it goes. SQLite may have
    // rolled back already (a full disk), so a refused ROLLBACK says nothing.
    if (!ok)
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    result.written = ok;
    return result;
}

bool TavWriteThread::tryOne(QSqlDatabase db, const TavWrite& write, const QHash<int, QString>& lessons, int place,
                            Try* result)
{
    if (write.lessonUUID.isEmpty() || lessons.value(write.localRecordID) != write.lessonUUID) {
        qWarning().noquote() << QStringLiteral("****a pending write of a lesson this database file does not hold is "
                                               "set aside: ")
                + TavWriteKinds::describe(write);
        result->setAside.append(place);
        return true;
    }
    QString problem;
    if (!TavWriteKinds::check(write, &problem)) {
        qWarning().noquote() << QStringLiteral("****a pending write whose data does not fit its kind is set aside (")
                + problem.left(200) + QStringLiteral("): ") + TavWriteKinds::describe(write);
        result->setAside.append(place);
        return true;
    }
    if (!execute(db, QStringLiteral("SAVEPOINT tavWrite"), &result->cause))
        return false;
    const TavWriteOutcome outcome = TavWriteKinds::apply(db, write);
    if (outcome == TavWriteOutcome::Written)
        return execute(db, QStringLiteral("RELEASE tavWrite"), &result->cause) && step(Stage::Written);
    if (outcome == TavWriteOutcome::Failed)
        return false;
    // Set aside: nothing of it stays.
    if (!execute(db, QStringLiteral("ROLLBACK TO tavWrite"), &result->cause)
        || !execute(db, QStringLiteral("RELEASE tavWrite"), &result->cause))
        return false;
    if (outcome == TavWriteOutcome::Malformed)
        qWarning().noquote() << QStringLiteral("****a pending write whose data does not fit its kind is set aside: ")
                + TavWriteKinds::describe(write);
    result->setAside.append(place);
    if (outcome == TavWriteOutcome::Refused)
        result->refused.append(place);
    return true;
}

void TavWriteThread::settleAfter(const Try& result)
{
    // What went in, or was set aside, is dropped from the record before it leaves the queue; the rest waits again.
    TavSideRecord::getInstance()->settle(m_queue->seqsInFlight(result.setAside, result.written));
    if (result.written)
        m_queue->batchWritten();
    else
        m_queue->batchFailed(result.setAside, result.commitFailed);
}

void TavWriteThread::tell(const QList<TavWriteQueue::Entry>& batch, const Try& result)
{
    for (int place : result.refused) {
        const TavWrite& write = batch.at(place).write;
        emit failed(write.kind, write.localRecordID, write.round, TavWriteCause::Refused);
    }
    if (result.yielded)
        return;
    QSet<QString> told;
    for (int i = 0; i < batch.size(); ++i) {
        if (result.setAside.contains(i))
            continue;
        const TavWrite& write = batch.at(i).write;
        const QString key = QStringLiteral("%1/%2/%3").arg(int(write.kind)).arg(write.localRecordID).arg(write.round);
        if (told.contains(key))
            continue;
        told.insert(key);
        if (result.written)
            emit written(write.kind, write.localRecordID, write.round);
        else
            emit failed(write.kind, write.localRecordID, write.round, result.cause);
    }
    if (!result.written)
        qWarning() << "****pending writes:" << batch.size() - result.setAside.size()
                   << "writes not in the file for now:" << TavWriteCause::text(TavWriteCause::Cause(result.cause));
}
