/*
 * Keeps ten named connections in freeList; lend() takes from the front and giveBack() appends at
 * the back, so the connection idle longest is lent first. m_writable records by name which
 * connections have had query_only switched off, so each is switched only once between open() and
 * drop(). Each connection has a statement cache registered under its name, which drop() removes
 * before the connection itself.
 */
#include "TavPool.h"

#include "TavConnection.h"
#include "TavStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace {
QString poolName(int i)
{
    return QStringLiteral("tav") + QString::number(i);
}
} // namespace

bool TavPool::open(int busyMs)
{
    for (int i = 0; i < kSize; ++i) {
        // On a failure the connections opened before this one stay in freeList; drop() clears
        // them.
        QSqlDatabase db = TavConnection::open(poolName(i), busyMs);
        if (!db.isOpen()) {
            qWarning() << "****open db fail";
            return false;
        }
        TavStatement::enableCache(db.connectionName());
        freeList.append(db);
    }
    return true;
}

void TavPool::drop()
{
    freeList.clear();
    m_writable.clear();
    // Goes by name over all ten rather than over freeList, so lent connections and a partial
    // open() are cleared too; contains() covers names that never opened.
    for (int i = 0; i < kSize; ++i) {
        TavStatement::dropCache(poolName(i));
        if (QSqlDatabase::contains(poolName(i)))
            TavConnection::remove(poolName(i));
    }
}

QSqlDatabase TavPool::lend(bool writable, const char* failure)
{
    qDebug().noquote() << QStringLiteral("the free size is: ") + QString::number(freeList.size());
    if (freeList.isEmpty())
        return QSqlDatabase();
    QSqlDatabase db = freeList.takeFirst();
    if (writable)
        makeWritable(db);
    // A transaction that does not begin is only logged: the connection is still lent.
    if (!db.transaction())
        qWarning().noquote() << QLatin1String(failure) + TavStatement::errorText(db.lastError());
    return db;
}

void TavPool::makeWritable(QSqlDatabase db)
{
    if (m_writable.contains(db.connectionName()))
        return;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA query_only = 0"))) {
        qWarning().noquote() << QStringLiteral("****getDbCon database error: ")
                + TavStatement::errorText(query.lastError());
        // Not recorded on failure, so the next writable lend tries again.
        return;
    }
    query.finish();
    m_writable.append(db.connectionName());
}

bool TavPool::isPooled(const QSqlDatabase& db) const
{
    if (!db.isValid() || !db.isOpen())
        return false;
    const QString name = db.connectionName();
    bool known = false;
    for (int i = 0; i < kSize; ++i)
        known = known || name == poolName(i);
    if (!known)
        return false;
    for (const QSqlDatabase& idle : freeList) {
        if (idle.connectionName() == name)
            return false; // given back twice
    }
    return true;
}
