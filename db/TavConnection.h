#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection of the program's own to the database file, opened under a name: every connection, pooled or a worker
// thread's, opens with the same driver and credentials.
class TavConnection
{
public:
    // Adds and opens a connection to the database file under the given name.
    static QSqlDatabase open(const QString& name, const QString& options);
    // Closes the connection of that name, when there is one, and removes it.
    static void remove(const QString& name);
    static void setBusyTimeout(QSqlDatabase db, int ms);
};
