/*
 * Hands out SQLite connections to threads other than the pool's: one shared "tavThread" connection
 * that a single thread holds at a time, and connections opened under a caller's name and recorded
 * with the thread that opened them. Each opening first checks for the database file, opens through
 * TavConnection, then registers the name with TavStatement's statement cache, and each closing
 * drops that cache before the connection goes. threadMutex guards the shared connection, its owner
 * and the name table; closeThreadDbCon takes no lock and works only on the handle it is given.
 */
#include "TavWorkerConnections.h"

#include "TavConnection.h"
#include "TavStatement.h"

#include <QFile>
#include <QMutexLocker>
#include <QSqlError>
#include <QtDebug>

namespace {
const char* const kThreadName = "tavThread";
} // namespace

TavWorkerConnections::~TavWorkerConnections()
{
    // Closes the shared handle only; its name stays registered with QSqlDatabase.
    threadConnection.close();
}

QSqlDatabase TavWorkerConnections::getThreadDbCon(int busyMs)
{
    QMutexLocker locker(&threadMutex);
    // While the holding thread runs, the handle is refused. A null owner (its QThread object is
    // gone) or a stopped one lets the calling thread take the name over.
    if (threadConnection.isValid() && threadOwner != QThread::currentThread()) {
        if (threadOwner && threadOwner->isRunning()) {
            qWarning() << "****getThreadDbCon: tavThread belongs to another thread";
            return QSqlDatabase();
        }
        dropThreadConnection(); // its thread has ended
    }
    if (!threadConnection.isValid()) {
        if (!QFile::exists(TavConnection::filePath())) {
            qWarning() << "****getThreadDbCon: no database file";
            return QSqlDatabase();
        }
        threadConnection = TavConnection::open(QLatin1String(kThreadName), busyMs);
        if (!threadConnection.isOpen()) {
            qWarning().noquote() << QStringLiteral("****open db fail: ")
                    + TavStatement::errorText(threadConnection.lastError());
            dropThreadConnection();
            return QSqlDatabase();
        }
        threadOwner = QThread::currentThread();
        TavStatement::enableCache(QLatin1String(kThreadName));
    }
    // Every call begins a transaction, a reused handle included. A failed begin is only logged,
    // and the handle is still returned.
    if (!threadConnection.transaction())
        qWarning().noquote() << QStringLiteral("****getThreadDbCon database error: ")
                + TavStatement::errorText(threadConnection.lastError());
    return threadConnection;
}

void TavWorkerConnections::closeThreadDbCon(QSqlDatabase db)
{
    if (!db.isValid() || !db.isOpen()) {
        qWarning() << "****closeThreadDbCon: the connection is not open";
        return;
    }
    if (!db.commit()) {
        qWarning().noquote() << QStringLiteral("****closeThreadDDbCon database error: ")
                + TavStatement::errorText(db.lastError());
        db.rollback();
    }
}

void TavWorkerConnections::releaseThreadDbCon()
{
    QMutexLocker locker(&threadMutex);
    if (threadConnection.isValid() && threadOwner == QThread::currentThread())
        dropThreadConnection();
}

QSqlDatabase TavWorkerConnections::openOwnDbCon(const QString& name, int busyTimeoutMs)
{
    QMutexLocker locker(&threadMutex);
    if (QSqlDatabase::contains(name)) {
        qWarning().noquote() << QStringLiteral("****openOwnDbCon: the connection name is in use: ") + name;
        return QSqlDatabase();
    }
    if (!QFile::exists(TavConnection::filePath())) {
        qWarning() << "****openOwnDbCon: no database file";
        return QSqlDatabase();
    }
    QSqlDatabase db = TavConnection::open(name, busyTimeoutMs);
    if (!db.isOpen()) {
        qWarning().noquote() << QStringLiteral("****open db fail: ") + TavStatement::errorText(db.lastError());
        // The local handle is let go before removeDatabase, which Qt expects to find no live
        // handle of that name.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return QSqlDatabase();
    }
    TavStatement::enableCache(name);
    ownConnections.insert(name, QThread::currentThread());
    return db;
}

void TavWorkerConnections::closeOwnDbCon(const QString& name)
{
    QMutexLocker locker(&threadMutex);
    // value() of an unknown name gives a null pointer, which never equals the current thread, so
    // names this class never opened are refused too.
    if (ownConnections.value(name) != QThread::currentThread()) {
        qWarning().noquote() << QStringLiteral("****closeOwnDbCon: not a connection of this thread: ") + name;
        return;
    }
    ownConnections.remove(name);
    TavStatement::dropCache(name);
    TavConnection::remove(name);
}

void TavWorkerConnections::closeOwnConnections()
{
    QMutexLocker locker(&threadMutex);
    for (auto it = ownConnections.begin(); it != ownConnections.end();) {
        // A running thread may be inside a transaction on it: that one stays.
        const QPointer<QThread>& owner = it.value();
        // An entry goes when its thread object is gone, when it is the calling thread, or when its
        // thread has stopped running.
        if (owner && owner != QThread::currentThread() && owner->isRunning()) {
            qWarning().noquote() << QStringLiteral("****closeLocalDb: a worker thread still holds ") + it.key();
            ++it;
            continue;
        }
        TavStatement::dropCache(it.key());
        TavConnection::remove(it.key());
        it = ownConnections.erase(it);
    }
}

void TavWorkerConnections::dropThreadConnection()
{
    // The cache lets go of its statements first. The member handle is then reset so no copy
    // remains, and only then is the name removed.
    TavStatement::dropCache(QLatin1String(kThreadName));
    threadConnection.close();
    threadConnection = QSqlDatabase();
    threadOwner = nullptr;
    QSqlDatabase::removeDatabase(QLatin1String(kThreadName));
}
