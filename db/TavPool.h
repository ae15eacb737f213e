#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

// The ten pooled connections of the interface thread (tav0 ... tav9), lent the longest idle first, each with a
// transaction begun. They only read until the file is found sound: a connection lent to write is made able to.
class TavPool
{
public:
    static constexpr int kSize = 10;

    // Opens the ten connections, each waiting up to busyMs for a lock another connection holds; false when one does
    // not open (those that did stay until drop()).
    bool open(int busyMs);
    // Closes and removes every connection of the pool, lent or not.
    void drop();
    // The connections not lent.
    const QList<QSqlDatabase>& idle() const { return freeList; }
    int freeCount() const { return freeList.size(); }
    // The longest idle connection with a transaction begun, able to write when writable; failure prefixes the log
    // line of a transaction that does not begin. Invalid when none is free.
    QSqlDatabase lend(bool writable, const char* failure);
    // A connection of the pool that is lent: neither another connection nor one given back already.
    bool isPooled(const QSqlDatabase& db) const;
    void giveBack(const QSqlDatabase& db) { freeList.append(db); }

private:
    void makeWritable(QSqlDatabase db);

    QList<QSqlDatabase> freeList;
    QStringList m_writable; // pooled connections that may write, once the file is sound
};
