#include "TavOpenCheck.h"

#include "TavConnection.h"
#include "TavFileCheck.h"
#include "TavSchema.h"
#include "TavStatement.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The file begins with SQLite's header, and the page count SQLite wrote there (when it is current) agrees with
// the file's length, so a file cut short or overwritten is refused before the pool opens.
QString headerProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read: ") + file.errorString();
    const QByteArray head = file.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("file is not a database");
    const auto number = [&head](int at, int bytes) {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(head.at(at + i));
        return value;
    };
    const qint64 pageSize = number(16, 2) == 1 ? 65536 : number(16, 2);
    const qint64 pages = number(28, 4);
    const bool countCurrent = number(24, 4) == number(92, 4);
    if (pageSize < 512 || (countCurrent && pages != 0 && pages * pageSize != file.size()))
        return QStringLiteral("database disk image is malformed: its header does not fit its length");
    return QString();
}

QString missingTables(QSqlDatabase db, QSqlError& error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) {
        error = query.lastError();
        return QStringLiteral("no table list: ") + TavStatement::errorText(error);
    }
    QStringList missing = TavSchema::tableNames();
    while (query.next())
        missing.removeAll(query.value(0).toString());
    return missing.isEmpty() ? QString() : QStringLiteral("it lacks the tables ") + missing.join(QStringLiteral(", "));
}

// A write that is rolled back at once: a read-only file, or a folder where SQLite cannot make its journal,
// shows here instead of in every write of the teacher's lesson.
QString writeProblem(QSqlDatabase db, QSqlError& error)
{
    if (!db.transaction()) {
        error = db.lastError();
        return QStringLiteral("it cannot be written: ") + TavStatement::errorText(error);
    }
    QString problem;
    {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("insert or replace into TAV_Config (keyName, keyNalue) values(?, ?)"));
        query.addBindValue(QStringLiteral("~startUpWriteCheck"));
        query.addBindValue(QString(""));
        if (!query.exec()) {
            error = query.lastError();
            problem = QStringLiteral("it cannot be written: ") + TavStatement::errorText(error);
        }
    }
    if (!db.rollback() && problem.isEmpty())
        problem = QStringLiteral("the write check is not rolled back: ") + TavStatement::errorText(db.lastError());
    return problem;
}

} // namespace

QString TavOpenCheck::quickProblem(QSqlDatabase db, int busyMs, bool& held)
{
    // The start waits for another program's lock only a moment: it then waits for the file with its window up.
    TavConnection::setBusyTimeout(db, TavFileCheck::kTryMs);
    QSqlError error;
    QString problem;
    // The header is compared under the read lock that the table list takes: another program's commit cannot
    // change the file meanwhile.
    if (!db.transaction()) {
        error = db.lastError();
        problem = QStringLiteral("no read transaction: ") + TavStatement::errorText(error);
    } else {
        problem = missingTables(db, error);
        if (problem.isEmpty())
            problem = headerProblem(TavConnection::filePath());
        db.rollback();
    }
    if (problem.isEmpty())
        problem = writeProblem(db, error);
    TavConnection::setBusyTimeout(db, busyMs);
    held = TavFileCheck::isHeld(error);
    return problem;
}

QString TavOpenCheck::keepFromWriting(const QList<QSqlDatabase>& pool)
{
    for (const QSqlDatabase& db : pool) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("PRAGMA query_only = 1")))
            return QStringLiteral("it cannot be opened for reading only: ")
                + TavStatement::errorText(query.lastError());
    }
    return QString();
}
