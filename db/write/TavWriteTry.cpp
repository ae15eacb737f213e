#include "TavWriteTry.h"

#include "TAV_ClassRecord.h"
#include "TavConnection.h"
#include "TavStatement.h"
#include "TavWriteCause.h"
#include "TavWriteKinds.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace {

// A statement of the try's own (BEGIN, COMMIT, a savepoint): it runs also while the try gives way.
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

TavWriteTry::Step& stepHook()
{
    static TavWriteTry::Step step;
    return step;
}

bool step(TavWriteTry::Stage stage)
{
    TavWriteTry::Step hook;
    {
        QMutexLocker locker(&g_stepMutex);
        hook = stepHook();
    }
    return !hook || hook(stage);
}

} // namespace

void TavWriteTry::setStep(const Step& hook)
{
    QMutexLocker locker(&g_stepMutex);
    stepHook() = hook;
}

TavWriteTry::Result TavWriteTry::run(QSqlDatabase db, const QList<TavWriteQueue::Entry>& batch,
                                     const std::atomic<bool>& giveWay, int lockWaitMs)
{
    Result result;
    if (!takeWriteLock(db, giveWay, lockWaitMs, &result))
        return result;
    QSet<int> ids;
    for (const TavWriteQueue::Entry& entry : batch)
        ids.insert(entry.write.localRecordID);
    QHash<int, QString> lessons;
    bool ok = TAV_ClassRecord::getInstance()->selectUUIDs(db, ids, &lessons);
    for (int i = 0; ok && i < batch.size(); ++i)
        ok = tryOne(db, batch.at(i).write, lessons, i, &result);
    result.yielded = !ok && giveWay;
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

bool TavWriteTry::takeWriteLock(QSqlDatabase db, const std::atomic<bool>& giveWay, int lockWaitMs, Result* result)
{
    // The write lock is taken first, so that the busy time-out applies and no read lock has to be raised. The lock of
    // another program is waited for in slices: a write of the interface thread that asks for the file meanwhile
    // waits for this try, and is let go within a slice. The try has failed then, for the other program's lock.
    const QDeadlineTimer deadline(lockWaitMs);
    TavConnection::setBusyTimeout(db, kLockSliceMs);
    QSqlQuery begin(db);
    bool locked = false;
    while (!giveWay && !(locked = begin.exec(QStringLiteral("BEGIN IMMEDIATE")))) {
        result->cause = TavWriteCause::of(begin.lastError());
        if (result->cause != TavWriteCause::Busy || deadline.hasExpired() || giveWay)
            break;
    }
    TavConnection::setBusyTimeout(db, lockWaitMs);
    if (!locked) {
        if (result->cause == 0)
            result->yielded = true;
        else
            qWarning().noquote() << QStringLiteral("****pending writes: BEGIN IMMEDIATE: ")
                    + TavStatement::errorText(begin.lastError());
        return false;
    }
    result->cause = 0;
    const bool stepped = step(Stage::Locked);
    if (stepped && !giveWay)
        return true;
    execute(db, QStringLiteral("ROLLBACK"));
    result->yielded = giveWay;
    if (!result->yielded)
        result->cause = TavWriteCause::Other;
    return false;
}

bool TavWriteTry::tryOne(QSqlDatabase db, const TavWrite& write, const QHash<int, QString>& lessons, int place,
                         Result* result)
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
