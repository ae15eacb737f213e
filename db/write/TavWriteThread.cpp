#include "TavWriteThread.h"

#include "TAVDatabase.h"
#include "TavSideRecord.h"
#include "TavStatement.h"
#include "TavWriteCause.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QtDebug>

#include <unistd.h>

namespace {
const char* const kConnection = "tavWriteBehind";

// The journal lies beside the file a link at the database's name leads to.
TavOwnFolder folderOf(const QString& path)
{
    const QFileInfo file(path);
    const QString real = file.canonicalFilePath();
    return TavOwnFolder(QFileInfo(real.isEmpty() ? file.absoluteFilePath() : real).absolutePath());
}
} // namespace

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
        if (!ensureConnection(&db, reopen))
            result.cause = TavWriteCause::Other;
        else if (beginTry())
            result = TavWriteTry::run(db, batch, m_giveWay, kBusyTimeoutMs);
        else
            result.yielded = true;
        endTry(result);
        // The commit is on the disk, the journal's deletion with it, before the record notes its entries done: a
        // power cut in between must not roll back at the next open what the note calls written. After the lock is
        // let go, so that no write of the interface thread waits for it.
        settleAfter(result, result.written && syncFolder());
        tell(batch, result);
    }
    TavStatement::setGiveWay(nullptr);
    db = QSqlDatabase();
    m_folder = TavOwnFolder();
    if (QSqlDatabase::contains(QLatin1String(kConnection)))
        TAVDatabase::getInstance()->closeOwnDbCon(QLatin1String(kConnection));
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
    m_folder = db->isOpen() ? folderOf(db->databaseName()) : TavOwnFolder();
    return db->isOpen();
}

// As SQLite's synchronous EXTRA would, but after the lock is let go.
bool TavWriteThread::syncFolder() const
{
    const bool synced = m_folder.isValid() && ::fsync(m_folder.descriptor()) == 0;
    if (!synced)
        qWarning()
            << "****pending writes: the folder of the database file is not synced, the record keeps what went in";
    return synced;
}

bool TavWriteThread::beginTry()
{
    QMutexLocker locker(&m_mutex);
    if (m_pauses > 0)
        return false;
    m_inTry = true;
    return true;
}

void TavWriteThread::endTry(const Try& result)
{
    QMutexLocker locker(&m_mutex);
    m_inTry = false;
    m_tryEnded.wakeAll();
    if (!result.written && !result.yielded) {
        m_failing = true;
        m_nextTry = QDeadlineTimer(kRetryMs);
        m_lastCause = result.cause;
    } else if (result.written) {
        // A cause met before and gone since no longer explains what waits at the end.
        m_failing = false;
        m_lastCause = TavWriteCause::None;
    }
}

void TavWriteThread::settleAfter(const Try& result, bool durable)
{
    // What went in, or was set aside, is dropped from the record before it leaves the queue; the rest waits again.
    // What went in without being known on the disk stays on the record: the next start finds it in the file.
    TavSideRecord::getInstance()->settle(m_queue->seqsInFlight(result.setAside, durable));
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
