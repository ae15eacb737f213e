#pragma once

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QThread>

// The connections of threads beside the pool: "tavThread" of the upload thread, and those a worker thread opens under
// a name of its own. Qt lets a connection be used only by the thread that opened it: each is opened in the calling
// thread, and closed by it, or by closeOwnConnections() once that thread has ended.
class TavWorkerConnections
{
public:
    ~TavWorkerConnections();

    // The calling thread's "tavThread" connection with a transaction begun; opened on first use, waiting up to
    // busyMs for a lock another connection holds. Invalid when the file is missing, it does not open, or another
    // running thread holds it.
    QSqlDatabase getThreadDbCon(int busyMs);
    // Commits the upload thread's transaction, rolling back when the commit fails.
    static void closeThreadDbCon(QSqlDatabase db);
    // Closes "tavThread"; only the thread that opened it may call this.
    void releaseThreadDbCon();

    // A connection of the calling thread under the name, waiting up to busyTimeoutMs for a lock another connection
    // holds. Invalid when the file is missing, the name is in use, or it does not open.
    QSqlDatabase openOwnDbCon(const QString& name, int busyTimeoutMs);
    // Closes a connection of openOwnDbCon(), from the thread that opened it.
    void closeOwnDbCon(const QString& name);
    // Closes the connections of openOwnDbCon() that the calling thread opened or whose thread has ended.
    void closeOwnConnections();

private:
    void dropThreadConnection();

    QSqlDatabase threadConnection;
    QPointer<QThread> threadOwner;
    QHash<QString, QPointer<QThread>> ownConnections; // name to the thread that opened it
    QMutex threadMutex;
};
