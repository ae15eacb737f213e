#include "TavFileCreate.h"

#include "TavConnection.h"
#include "TavSchema.h"
#include "TavStatement.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace {
const char* const kCreateName = "tav";

// Removes a file that this start made; a link or a folder found there meanwhile stays.
void removeOwnFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink())
        QFile::remove(path);
}
} // namespace

bool TavFileCreate::create()
{
    const QString path = TavConnection::filePath();
    const QString journal = path + QStringLiteral("-journal");
    const QFileInfo standing(path);
    const bool madeHere = !standing.exists() && !standing.isSymLink();
    if (madeHere) {
        // Made here before SQLite opens it, so that a failed creation removes only what this start made: never a
        // link to a share that is not mounted, nor anything else that stood at the path.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            qWarning().noquote() << QStringLiteral("****createDb cannot make the file: ") + file.errorString();
            return false;
        }
        file.close();
    } else if (!standing.isFile() || standing.size() != 0) {
        return true; // a database, or something that the pool's check refuses; either way left as it is
    } else {
        qWarning() << "****the database file is empty, a creation was cut off: its tables are made now";
    }

    const bool journalStood = QFileInfo::exists(journal) || QFileInfo(journal).isSymLink();
    const bool ok = makeSchema();
    if (!ok && madeHere) {
        qWarning() << "****createDb failed, the unfinished database file is removed";
        removeOwnFile(path);
        if (!journalStood)
            removeOwnFile(journal);
    }
    return ok;
}

bool TavFileCreate::makeSchema()
{
    bool ok = false;
    {
        QSqlDatabase db = TavConnection::open(QLatin1String(kCreateName));
        if (!db.isOpen()) {
            qWarning().noquote() << QStringLiteral("****database error: ") + TavStatement::errorText(db.lastError());
        } else {
            // One transaction: either the whole schema with its default rows or nothing.
            ok = TavStatement::runInOneTransaction(db, TavSchema::statements());
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QLatin1String(kCreateName));
    return ok;
}
