#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection of the program's own to the database file, opened under a name: every connection, pooled or a worker
// thread's, opens with the same driver and credentials.
class TavConnection
{
public:
    // The program folder fixed at the start + "/TAVSqlite.db".
    static QString filePath();
    // Adds and opens a connection to the database file under the given name, waiting up to busyMs for a lock another
    // connection holds (-1: as long as the driver does by itself).
    static QSqlDatabase open(const QString& name, int busyMs = -1);
    // The same to the file at path, for reading only when readOnly.
    static QSqlDatabase openAt(const QString& name, const QString& path, int busyMs, bool readOnly = false);
    // Closes the connection of that name, when there is one, and removes it.
    static void remove(const QString& name);
    // How long the connection waits for a lock another connection holds, from now on.
    static void setBusyTimeout(QSqlDatabase db, int ms);
};
