#include "TavConnection.h"

#include "TAVDatabase.h"

#include <QDir>
#include <QSqlQuery>

namespace {
const char* const kDriver = "QSQLITE";
const char* const kUser = "admin";
const char* const kPassword = "qx7dorn#";
} // namespace

QSqlDatabase TavConnection::open(const QString& name, const QString& options)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(kDriver), name);
    db.setDatabaseName(QDir::toNativeSeparators(TAVDatabase::databasePath()));
    db.setUserName(QLatin1String(kUser));
    db.setPassword(QLatin1String(kPassword));
    if (!options.isEmpty())
        db.setConnectOptions(options);
    db.open(QLatin1String(kUser), QLatin1String(kPassword));
    return db;
}

void TavConnection::remove(const QString& name)
{
    {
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
