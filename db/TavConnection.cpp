#include "TavConnection.h"

#include "TavProgramFolder.h"

#include <QDir>
#include <QSqlQuery>
#include <QStringList>

namespace {
const char* const kDriver = "QSQLITE";
const char* const kUser = "admin";
const char* const kPassword = "qx7dorn#";
} // namespace

QString TavConnection::filePath()
{
    return TavProgramFolder::filePath(QStringLiteral("TAVSqlite.db"));
}

QSqlDatabase TavConnection::open(const QString& name, int busyMs)
{
    return openAt(name, filePath(), busyMs);
}

QSqlDatabase TavConnection::openAt(const QString& name, const QString& path, int busyMs, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(kDriver), name);
    db.setDatabaseName(QDir::toNativeSeparators(path));
    db.setUserName(QLatin1String(kUser));
    db.setPassword(QLatin1String(kPassword));
    QStringList options;
    if (readOnly)
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    // A negative busyMs adds no option; 5000 gives "QSQLITE_BUSY_TIMEOUT=5000". Options are joined
    // with ';'.
    if (busyMs >= 0)
        options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=") + QString::number(busyMs);
    if (!options.isEmpty())
        db.setConnectOptions(options.join(QLatin1Char(';')));
    // The result is not checked; callers see a failure through isOpen() and lastError().
    db.open(QLatin1String(kUser), QLatin1String(kPassword));
    return db;
}

void TavConnection::remove(const QString& name)
{
    {
        // Kept in an inner block so this copy is destroyed before removeDatabase runs; false
        // avoids opening a connection that is closed.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TavConnection::setBusyTimeout(QSqlDatabase db, int ms)
{
    QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = ") + QString::number(ms));
}
