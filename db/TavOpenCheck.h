#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// What an opening of the file checks at once, before the read-through: whether it looks like a database of this
// program that can be written, and that the pool only reads until the read-through has found it sound.
class TavOpenCheck
{
public:
    // Empty when the file looks like a database of this program that can be written; whether every page of it is
    // sound only the read-through tells. SQLite reads the file first, so that a transaction a crash cut off is rolled
    // back before the header is compared with the length. The connection waits only a moment for another program
    // meanwhile, and busyMs afterwards. held tells that another program holds the file: nothing is known of it then.
    static QString quickProblem(QSqlDatabase db, int busyMs, bool& held);
    // Until the file is known to be sound the pool only reads: a statement that would write fails instead.
    static QString keepFromWriting(const QList<QSqlDatabase>& pool);
};
