/*
 * Owns the pooled connections, the worker-thread connections and the read-through check of one
 * database file, and keeps them in step. openLocalDb() drops what an earlier opening left, runs
 * quick checks on the fresh pool and starts m_check; the check's checked() signal and getDbCon()
 * both lead to refuseFile(), which drops the pool once a file is found damaged. Borrowers take a
 * connection through lend() and return it with closeDbCon() or rollbackDbCon(), which give it back
 * to m_pool. m_refused and m_inUse hold the outcome of the latest opening and are reset by
 * openLocalDb().
 */
#include "TAVDatabase.h"

#include "TavAccess.h"
#include "TavConnection.h"
#include "TavFileCreate.h"
#include "TavOpenCheck.h"
#include "TavStatement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>
#include <QtDebug>

// Connected once, here, so a damaged verdict is acted on whenever it arrives, not only when a
// borrow waits for it.
TAVDatabase::TAVDatabase()
{
    // A damaged file is refused as soon as the read-through says so, also when nothing borrows meanwhile (the
    // teacher types the password).
    connect(&m_check, &TavFileCheck::checked, this, [this](bool sound) {
        if (!sound)
            refuseFile();
    });
}

TAVDatabase::~TAVDatabase() = default;

QString TAVDatabase::databasePath()
{
    return TavConnection::filePath();
}

bool TAVDatabase::createDb()
{
    // A read-through of a file opened before must not write beside the one made here.
    m_check.reset();
    // m_check is reset first so no read-through of an earlier file runs beside the file made here.
    return TavFileCreate::create();
}

void TAVDatabase::setAuthority()
{
    if (!TavAccess::grantReadWrite(databasePath()))
        qWarning() << "****set Authority failed";
}

bool TAVDatabase::openLocalDb()
{
    // Cleared first so fileInUse() speaks only of this call.
    m_inUse = false;
    const QFileInfo file(databasePath());
    if (!file.exists()) {
        // exists() is false for a link whose target is missing, so isSymLink() tells that case
        // apart for the log.
        if (file.isSymLink())
            qWarning().noquote() << QStringLiteral("****the database file is a link to nothing: ")
                    + file.symLinkTarget();
        return false;
    }

    // The old read-through and the old connections go before the file is opened again, so nothing
    // of an earlier opening serves the new one.
    m_check.reset();
    m_pool.drop();
    // Earlier versions noted a clean exit beside the file and then trusted it unread; nothing reads that now.
    QFile::remove(databasePath() + QStringLiteral("-clean"));
    if (!m_pool.open(kPoolBusyMs))
        return false;
    bool held = false;
    // Only the first idle connection runs the quick check; held comes back true when another
    // program's lock was the cause.
    QString problem = TavOpenCheck::quickProblem(m_pool.idle().first(), kPoolBusyMs, held);
    if (problem.isEmpty())
        problem = TavOpenCheck::keepFromWriting(m_pool.idle());
    if (!problem.isEmpty()) {
        // Nothing may borrow a connection to it; the file stays exactly as it is for the administrator.
        qWarning().noquote() << (held ? QStringLiteral("****the database file is in use by another program: ")
                                      : QStringLiteral("****the database file cannot be used: "))
                + problem;
        m_pool.drop();
        m_inUse = held;
        return false;
    }
    // Counted before opened() is emitted, so its receivers already see the new count.
    ++m_openings;
    // A new file starts unrefused, so refuseFile() can act once for this opening.
    m_refused = false;
    m_check.start(databasePath());
    emit opened();
    return true;
}

bool TAVDatabase::readAtStart(const std::function<void(QSqlDatabase)>& reads)
{
    QSqlError locked;
    {
        QSqlDatabase db = getReadDbCon();
        if (db.isValid()) {
            // The busy timeout is lowered to kTryMs only while the read lock is taken, then set
            // back to kPoolBusyMs so the reads wait as long as any pooled borrow.
            TavConnection::setBusyTimeout(db, TavFileCheck::kTryMs);
            locked = TavFileCheck::takeReadLock(db);
            TavConnection::setBusyTimeout(db, kPoolBusyMs);
        }
        if (!TavFileCheck::isHeld(locked)) {
            reads(db);
            closeDbCon(db);
            return true;
        }
        // Rolling back ends the read transaction before the pool is dropped.
        rollbackDbCon(db);
    }
    qWarning().noquote() << QStringLiteral("****the database file is in use by another program: ")
            + TavStatement::errorText(locked);
    m_check.reset();
    m_pool.drop();
    m_inUse = true;
    return false;
}

void TAVDatabase::closeLocalDb()
{
    // Worker connections go first, then the pool, then "tavThread", and the read-through last.
    m_workers.closeOwnConnections();
    m_pool.drop();
    releaseThreadDbCon();
    m_check.reset();
}

bool TAVDatabase::waitForFileCheck()
{
    return m_check.wait();
}

bool TAVDatabase::fileCheckPending() const
{
    return m_check.pending();
}

void TAVDatabase::setDamageHandler(const std::function<void()>& handler)
{
    m_damageHandler = handler;
}

void TAVDatabase::setNoticeHandler(const std::function<void(const QString& title, const QString& text)>& handler)
{
    m_noticeHandler = handler;
}

void TAVDatabase::refuseFile()
{
    // Returns unless the verdict is Damaged, so the handler runs at most once per opening, whether
    // the signal or getDbCon() gets here first.
    if (m_check.verdict() != TavFileCheck::Verdict::Damaged || m_refused)
        return;
    m_refused = true;
    // No borrow is served from now on; the file stays exactly as it is for the administrator.
    m_pool.drop();
    if (m_damageHandler)
        m_damageHandler();
}

QSqlDatabase TAVDatabase::getDbCon()
{
    qDebug() << "get normal dbCon";
    // A failed wait refuses the borrow only when the verdict is Damaged; otherwise m_refused stays
    // false and the borrow still goes to the pool.
    if (!waitForFileCheck()) {
        refuseFile();
        if (m_refused)
            return QSqlDatabase();
    }
    return lend(true, "****getDbCon database error: ");
}

QSqlDatabase TAVDatabase::getReadDbCon()
{
    qDebug() << "get read dbCon";
    // Writable only when the verdict is already Sound; a borrow made during the read-through stays
    // read-only.
    return lend(m_check.verdict() == TavFileCheck::Verdict::Sound, "****getReadDbCon database error: ");
}

QSqlDatabase TAVDatabase::lend(bool writable, const char* failure)
{
    QSqlDatabase db = m_pool.lend(writable, failure);
    // No notice once the file is refused: the damage handler has told the teacher already.
    if (!db.isValid() && !m_refused)
        notify("未有空闲的数据库连接");
    return db;
}

bool TAVDatabase::closeDbCon(QSqlDatabase db)
{
    qDebug() << "close dbCon";
    // Guards the commit and the give-back against handles the pool did not lend.
    if (!m_pool.isPooled(db)) {
        qWarning() << "****closeDbCon: not a borrowed pool connection, ignored";
        return false;
    }
    const bool committed = db.commit();
    if (!committed) {
        qWarning().noquote() << QStringLiteral("****closeDbCon database error: ")
                + TavStatement::errorText(db.lastError());
        // The failed transaction is rolled back before the give-back, so the next borrower starts
        // clean.
        db.rollback();
        notify("提交数据库失败");
    }
    m_pool.giveBack(db);
    return committed;
}

void TAVDatabase::rollbackDbCon(QSqlDatabase db)
{
    qDebug() << "rollback dbCon";
    if (!m_pool.isPooled(db)) {
        qWarning() << "****rollbackDbCon: not a borrowed pool connection, ignored";
        return;
    }
    // SQLite may have ended the transaction itself (a full disk); a rollback with none open is no failure.
    if (!db.rollback())
        qDebug().noquote() << QStringLiteral("rollbackDbCon: ") + TavStatement::errorText(db.lastError());
    m_pool.giveBack(db);
}

QSqlDatabase TAVDatabase::getThreadDbCon()
{
    if (!waitForFileCheck()) {
        qWarning() << "****getThreadDbCon: the database file is not known to be sound, nothing is written into it";
        return QSqlDatabase();
    }
    return m_workers.getThreadDbCon(kUploadBusyMs);
}

void TAVDatabase::closeThreadDbCon(QSqlDatabase db)
{
    TavWorkerConnections::closeThreadDbCon(db);
}

void TAVDatabase::releaseThreadDbCon()
{
    m_workers.releaseThreadDbCon();
}

QSqlDatabase TAVDatabase::openOwnDbCon(const QString& name, int busyTimeoutMs)
{
    if (!waitForFileCheck()) {
        qWarning() << "****openOwnDbCon: the database file is not known to be sound, nothing is written into it";
        return QSqlDatabase();
    }
    return m_workers.openOwnDbCon(name, busyTimeoutMs);
}

void TAVDatabase::closeOwnDbCon(const QString& name)
{
    m_workers.closeOwnDbCon(name);
}

void TAVDatabase::notify(const char* text)
{
    // Translated under the "TAVDatabase" context; the log gets the text even when no window can be
    // shown.
    const QString content = QCoreApplication::translate("TAVDatabase", text);
    qWarning().noquote() << QStringLiteral("****database notice: ") + content;
    // The handler shows a window, which only the interface thread may.
    const QCoreApplication* app = QCoreApplication::instance();
    if (!m_noticeHandler || !app || QThread::currentThread() != app->thread())
        return;
    m_noticeHandler(QCoreApplication::translate("TAVDatabase", "错误"), content);
}
