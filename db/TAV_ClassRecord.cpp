/*
 * Reads and writes rows of TAV_ClassRecord, one per lesson, through TavStatement on the caller's
 * connection, and keeps TAVMemInfo::currentRecord matching the newest row whose endTime is null.
 * insertClassRecord() adds a row with no endTime and then calls loadOpenRecord(), which makes that
 * row current; setEndTimeAndName() and endLesson() store the end and set the current id to -1.
 * endLesson() wraps writeLessonEnd() in a savepoint so that its three steps stay together or are
 * taken back together inside the caller's transaction.
 */
#include "TAV_ClassRecord.h"

#include "TAVMemInfo.h"
#include "TAV_InteractInfo.h"
#include "TavStatement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtDebug>

namespace {
// Column order here fixes the indexes readRecord() uses, 0 to 12.
const QString kAllColumns = QStringLiteral("select localRecordID, UUID, recordName, creator, classID, subjectID, "
                                           "startTime, endTime, status, classStatus, stationSn, createDate, statistic "
                                           "from TAV_ClassRecord");

// Reads the thirteen columns of kAllColumns.
ClassRecordRow readRecord(const QSqlQuery& q, ClassRecordRow row)
{
    row.localRecordID = q.value(0).toInt();
    row.UUID = q.value(1).toString();
    row.recordName = q.value(2).toString();
    row.creator = q.value(3).toString();
    row.classID = q.value(4).toInt();
    row.subjectID = q.value(5).toInt();
    row.startTime = TavStatement::readTime(q.value(6));
    row.endTime = TavStatement::readTime(q.value(7));
    row.status = q.value(8).toBool();
    row.classStatus = q.value(9).toBool();
    row.stationSn = q.value(10).toString();
    row.createDate = TavStatement::readTime(q.value(11));
    row.statistic = q.value(12).toBool();
    return row;
}

// The lesson's end time and name; false when the statement failed.
bool storeEnd(QSqlDatabase db, int localRecordID, const QString& name, const QString& endTime)
{
    TavStatement st(db,
                    QStringLiteral("update TAV_ClassRecord set endTime = ?, recordName = ? where localRecordID = ?"));
    // The name is bound through TavStatement::text(), the end time and id as they are.
    st.bind(endTime).bind(TavStatement::text(name)).bind(localRecordID);
    return st.exec();
}
} // namespace

int TAV_ClassRecord::insertClassRecord(QSqlDatabase db, ClassRecordRow record)
{
    // One timestamp serves as both startTime and createDate.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    TavStatement st(db,
                    QStringLiteral("insert into TAV_ClassRecord (UUID, creator, classID, subjectID, startTime, status, "
                                   "classStatus, stationSn, createDate) values(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // status is bound 0, the value setUploaded() changes to 1; recordName and endTime stay unset,
    // so the new row matches loadOpenRecord()'s "endTime is null" query.
    st.bind(QUuid::createUuid().toString()).bind(TavStatement::text(record.creator)).bind(record.classID);
    st.bind(record.subjectID).bind(now).bind(0).bind(record.classStatus ? 1 : 0);
    st.bind(TavStatement::text(record.stationSn)).bind(now);
    if (!st.exec())
        return -1;
    // Read before loadOpenRecord() runs a statement of its own on the same connection.
    const int id = st.lastInsertId();
    ClassRecordRow open;
    // Only the side effect matters here: the newest open row, normally the one just inserted,
    // becomes TAVMemInfo::currentRecord.
    loadOpenRecord(db, &open);
    return id;
}

int TAV_ClassRecord::loadOpenRecord(QSqlDatabase db, ClassRecordRow* record)
{
    TAVMemInfo* mem = TAVMemInfo::getInstance();
    // Rows are sorted by ascending id, so last() takes the newest open lesson; with lessons 4 and
    // 7 both open, 7 becomes current.
    TavStatement st(db, kAllColumns + QStringLiteral(" where endTime is null order by localRecordID"));
    if (!st.exec()) {
        mem->currentRecord.localRecordID = -1;
        return -1;
    }
    QSqlQuery& q = st.query();
    if (!q.last()) {
        // When nothing is open, both *record and the current record get id -1.
        if (record)
            record->localRecordID = -1;
        mem->currentRecord.localRecordID = -1;
        return -1;
    }
    const ClassRecordRow row = readRecord(q, record ? *record : ClassRecordRow());
    if (record)
        *record = row;
    mem->currentRecord = row;
    return row.localRecordID;
}

void TAV_ClassRecord::setEndTimeAndName(QSqlDatabase db, int localRecordID, QString name, QDateTime endTime)
{
    // The current record is cleared only when the update succeeded.
    if (storeEnd(db, localRecordID, name, endTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))))
        TAVMemInfo::getInstance()->currentRecord.localRecordID = -1;
}

bool TAV_ClassRecord::writeLessonEnd(QSqlDatabase db, int localRecordID, const QString& name, const QString& endTime,
                                     const QSet<int>& heldRounds)
{
    // Half an end (the end time kept, a pending answer not cleared) would send the lesson without its round, and
    // drop the round once the rest is sent.
    const quint64 failures = TavStatement::failureCount();
    TAV_InteractInfo* interact = TAV_InteractInfo::getInstance();
    interact->clearPendingAnswers(db, localRecordID);
    if (TavStatement::failureCount() != failures)
        return false;
    interact->closeOpenInteractions(db, heldRounds, endTime);
    if (TavStatement::failureCount() != failures)
        return false;
    return storeEnd(db, localRecordID, name, endTime);
}

bool TAV_ClassRecord::endLesson(QSqlDatabase db, int localRecordID, const QString& name, const QDateTime& endTime,
                                const QSet<int>& heldRounds)
{
    QSqlQuery step(db);
    // The savepoint nests inside the caller's transaction, so a failed end can be taken back
    // without touching the caller's other writes.
    if (!step.exec(QStringLiteral("savepoint endLesson"))) {
        qWarning().noquote()
            << QStringLiteral("****lesson record %1 could not be ended, it stays open: ").arg(localRecordID)
                + TavStatement::errorText(step.lastError());
        return false;
    }
    const bool ended
        = writeLessonEnd(db, localRecordID, name, endTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), heldRounds);
    if (ended) {
        TAVMemInfo::getInstance()->currentRecord.localRecordID = -1;
    } else {
        qWarning().noquote()
            << QStringLiteral("****lesson record %1 could not be ended, it stays open").arg(localRecordID);
        // Fails when SQLite has taken the whole transaction back already (a full disk): nothing is left either.
        step.exec(QStringLiteral("rollback to endLesson"));
    }
    // Runs on both paths, removing the savepoint so that only the caller's commit decides.
    step.exec(QStringLiteral("release endLesson"));
    return ended;
}

int TAV_ClassRecord::selectFirst(QSqlDatabase db, ClassRecordRow* record)
{
    TavStatement st(
        db,
        QStringLiteral("select localRecordID, UUID, creator, classID, subjectID, startTime, endTime, status, "
                       "classStatus, stationSn, createDate, statistic from TAV_ClassRecord "
                       "order by localRecordID asc limit 1"));
    // Returns -1, without reading, also when record is null.
    if (!st.exec() || !st.query().next() || !record)
        return -1;
    const QSqlQuery& q = st.query();
    record->localRecordID = q.value(0).toInt();
    record->UUID = q.value(1).toString();
    record->creator = q.value(2).toString();
    record->classID = q.value(3).toInt();
    record->subjectID = q.value(4).toInt();
    record->startTime = TavStatement::readTime(q.value(5));
    record->endTime = TavStatement::readTime(q.value(6));
    record->status = q.value(7).toBool();
    record->classStatus = q.value(8).toBool();
    record->stationSn = q.value(9).toString();
    record->createDate = TavStatement::readTime(q.value(10));
    record->statistic = q.value(11).toBool();
    return 0;
}

int TAV_ClassRecord::selectByRecord(QSqlDatabase db, int localRecordID, ClassRecordRow* record)
{
    TavStatement st(db, kAllColumns + QStringLiteral(" where localRecordID = ?"));
    st.bind(localRecordID);
    // Takes the last row the query returns; -1 when there is none or record is null.
    if (!st.exec() || !st.query().last() || !record)
        return -1;
    *record = readRecord(st.query(), *record);
    return 0;
}

bool TAV_ClassRecord::selectUUIDs(QSqlDatabase db, const QSet<int>& ids, QHash<int, QString>* uuids)
{
    // One statement per id; when one fails, the entries already inserted stay in *uuids.
    for (int id : ids) {
        TavStatement st(db, QStringLiteral("select UUID from TAV_ClassRecord where localRecordID = ?"));
        st.bind(id);
        if (!st.exec())
            return false;
        // An id that has no row is stored with an empty UUID, not left out.
        uuids->insert(id, st.query().next() ? st.query().value(0).toString() : QString());
    }
    return true;
}

void TAV_ClassRecord::setUploaded(QSqlDatabase db, int localRecordID)
{
    TavStatement st(db, QStringLiteral("update TAV_ClassRecord set status = ? where localRecordID = ?"));
    // The exec result is not passed back; the caller cannot tell whether the flag was set.
    st.bind(1).bind(localRecordID);
    st.exec();
}

void TAV_ClassRecord::deleteByRecord(QSqlDatabase db, int localRecordID)
{
    // Deletes only the lesson row itself, nothing of the other tables.
    TavStatement st(db, QStringLiteral("delete from TAV_ClassRecord where localRecordID = ?"));
    st.bind(localRecordID);
    st.exec();
}
