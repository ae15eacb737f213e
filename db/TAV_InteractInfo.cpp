/*
 * Reads and writes the rows of TAV_InteractInfo through TavStatement, binding parameters in the
 * order of each statement's placeholders. A row whose endTime is null is an open interaction.
 * insertInteractInfo first ends every open row except the held ids, so the new row is the open one
 * that selectOpenInteractID then reports, and its id is also stored in TAVMemInfo's
 * currentInteractID. Uploading goes through selectNotUploaded, which skips rows whose answer is
 * still the pending "-1", and then setUploaded. setAnswer or clearPendingAnswers release such
 * rows.
 */
#include "TAV_InteractInfo.h"

#include "TAVMemInfo.h"
#include "TavStatement.h"

#include <QDateTime>

namespace {
// The column order fixes the indexes readRows reads, value(0) interactID through value(8)
// stationSn, so a column added or moved here must be moved there too.
const QString kColumns = QStringLiteral("select interactID, localRecordID, answerType, startTime, endTime, answer, "
                                        "status, createDate, stationSn from TAV_InteractInfo");
// The answer text that marks a right answer still to come; it is always bound as a parameter,
// never written into the SQL.
const QString kPending = QStringLiteral("-1");

QString now()
{
    // Local time to the second, in the same text form that insertInteractInfo's callers and
    // endInteraction store.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QList<InteractInfoRow> readRows(TavStatement& st)
{
    QList<InteractInfoRow> list;
    // A failed statement gives an empty list, so callers cannot tell a failure from a lesson
    // without rows.
    if (!st.exec())
        return list;
    QSqlQuery& q = st.query();
    while (q.next()) {
        InteractInfoRow row;
        row.interactID = q.value(0).toInt();
        row.localRecordID = q.value(1).toInt();
        row.answerType = q.value(2).toInt();
        row.startTime = TavStatement::readTime(q.value(3));
        row.endTime = TavStatement::readTime(q.value(4));
        row.answer = q.value(5).toString();
        // status holds 0 while not uploaded and 1 after setUploaded.
        row.status = q.value(6).toBool();
        row.createDate = TavStatement::readTime(q.value(7));
        row.stationSn = q.value(8).toString();
        list.append(row);
    }
    return list;
}
} // namespace

int TAV_InteractInfo::insertInteractInfo(QSqlDatabase db, InteractInfoRow* row, const QSet<int>& held)
{
    if (!row)
        return -1;
    // Nothing is updated when no row is open; otherwise every open row not in held gets now() as
    // its end.
    if (selectOpenInteractID(db) != -1)
        closeOpenInteractions(db, held);

    TavStatement st(
        db,
        QStringLiteral("insert into TAV_InteractInfo (localRecordID, answerType, startTime, answer, status, "
                       "createDate, stationSn) values(?, ?, ?, ?, ?, ?, ?)"));
    // A random pick has no right answer: it is stored as '' (not NULL) so that the upload finds it.
    st.bind(row->localRecordID).bind(row->answerType).bind(TavStatement::text(row->startTime));
    // status starts at 0, so the row shows in selectNotUploaded once its answer is not the pending
    // marker.
    st.bind(TavStatement::text(row->answer)).bind(0).bind(TavStatement::text(row->createDate));
    st.bind(TavStatement::text(row->stationSn));
    // endTime is not in the column list, so the new row stays open (null) until
    // closeOpenInteractions or endInteraction ends it.
    if (!st.exec()) {
        row->interactID = -1;
        return -1;
    }
    row->interactID = st.lastInsertId();
    // Reached only on success, so a failed insert leaves the previous currentInteractID in place.
    TAVMemInfo::getInstance()->currentInteractID = row->interactID;
    return row->interactID;
}

int TAV_InteractInfo::selectOpenInteractID(QSqlDatabase db)
{
    TavStatement st(
        db, QStringLiteral("select interactID from TAV_InteractInfo where endTime is null order by interactID"));
    // Rows come in ascending id order and last() moves to the final one, so the highest open id
    // wins; no open row, or a failed statement, gives -1.
    if (!st.exec() || !st.query().last())
        return -1;
    return st.query().value(0).toInt();
}

void TAV_InteractInfo::closeOpenInteractions(QSqlDatabase db, const QSet<int>& held, const QString& endTime)
{
    QString kept;
    // Builds the exclusion from the ids as numbers, e.g. held {4, 9} gives " and interactID not in
    // (4, 9)" in set order; an empty set adds nothing, and every open row is ended.
    for (int id : held)
        kept += (kept.isEmpty() ? QStringLiteral(" and interactID not in (") : QStringLiteral(", "))
            + QString::number(id);
    if (!kept.isEmpty())
        kept += QLatin1Char(')');
    TavStatement st(db, QStringLiteral("update TAV_InteractInfo set endTime = ? where endTime is null") + kept);
    st.bind(endTime.isEmpty() ? now() : endTime);
    // The result is not checked; if the update fails, the rows stay open.
    st.exec();
}

int TAV_InteractInfo::insertEnded(QSqlDatabase db, const InteractInfoRow& row)
{
    TavStatement st(
        db,
        QStringLiteral("insert into TAV_InteractInfo (localRecordID, answerType, startTime, endTime, answer, status, "
                       "createDate, stationSn) values(?, ?, ?, ?, ?, ?, ?, ?)"));
    st.bind(row.localRecordID).bind(row.answerType).bind(TavStatement::text(row.startTime));
    st.bind(TavStatement::text(row.endTime)).bind(TavStatement::text(row.answer)).bind(0);
    st.bind(TavStatement::text(row.createDate)).bind(TavStatement::text(row.stationSn));
    // endTime is set, so this row never counts as open; status 0 makes it a candidate for upload.
    return st.exec() ? st.lastInsertId() : -1;
}

bool TAV_InteractInfo::findStarted(QSqlDatabase db, const InteractInfoRow& row, int* interactID)
{
    // Each through the index of the lesson's rounds by these fields, however many alike rounds the lesson holds.
    const bool withEnd = !row.endTime.isEmpty();
    TavStatement st(db,
                    withEnd ? QStringLiteral("select interactID from TAV_InteractInfo where localRecordID = ? and "
                                             "answerType = ? and startTime = ? and createDate = ? and endTime = ? "
                                             "order by interactID desc limit 1")
                            : QStringLiteral("select interactID from TAV_InteractInfo where localRecordID = ? and "
                                             "answerType = ? and startTime = ? and createDate = ? order by endTime "
                                             "desc, interactID desc limit 1"));
    st.bind(row.localRecordID).bind(row.answerType).bind(TavStatement::text(row.startTime));
    st.bind(TavStatement::text(row.createDate));
    // Binding follows the placeholders, so endTime is bound last, and only for the query that has
    // a fifth placeholder.
    if (withEnd)
        st.bind(TavStatement::text(row.endTime));
    if (!st.exec())
        return false;
    *interactID = st.query().next() ? st.query().value(0).toInt() : -1;
    return true;
}

bool TAV_InteractInfo::endInteraction(QSqlDatabase db, int interactID, const QString& endTime)
{
    TavStatement st(db,
                    QStringLiteral("update TAV_InteractInfo set endTime = ? where interactID = ? and endTime is null"));
    st.bind(TavStatement::text(endTime)).bind(interactID);
    return st.exec();
}

bool TAV_InteractInfo::setAnswer(QSqlDatabase db, int interactID, QString answer)
{
    TavStatement st(db, QStringLiteral("update TAV_InteractInfo set answer = ? where interactID = ?"));
    st.bind(TavStatement::text(answer)).bind(interactID);
    return st.exec();
}

void TAV_InteractInfo::clearPendingAnswers(QSqlDatabase db, int localRecordID)
{
    TavStatement st(db,
                    QStringLiteral("update TAV_InteractInfo set answer = ? where answer = ? and localRecordID = ?"));
    // The lesson's pending "-1" answers become empty text, which selectNotUploaded lets through,
    // so these rows become uploadable.
    st.bind(TavStatement::text(QString())).bind(kPending).bind(localRecordID);
    st.exec();
}

QList<InteractInfoRow> TAV_InteractInfo::selectByRecord(QSqlDatabase db, int localRecordID)
{
    TavStatement st(db, kColumns + QStringLiteral(" where localRecordID = ? order by interactID"));
    st.bind(localRecordID);
    return readRows(st);
}

QList<InteractInfoRow> TAV_InteractInfo::selectNotUploaded(QSqlDatabase db, int localRecordID)
{
    // A NULL answer (rows of older versions) is no pending "-1" either.
    TavStatement st(db,
                    kColumns
                        + QStringLiteral(" where status = ? and (answer is null or answer <> ?) and localRecordID = ? "
                                         "order by interactID"));
    // Binds status 0, then the pending marker, then the lesson, in placeholder order.
    st.bind(0).bind(kPending).bind(localRecordID);
    return readRows(st);
}

void TAV_InteractInfo::setUploaded(QSqlDatabase db, int interactID)
{
    TavStatement st(db, QStringLiteral("update TAV_InteractInfo set status = ? where interactID = ?"));
    // With status 1 the row drops out of selectNotUploaded; the result of the update is not
    // checked.
    st.bind(1).bind(interactID);
    st.exec();
}

bool TAV_InteractInfo::deleteByInteract(QSqlDatabase db, int interactID)
{
    // Removes only this table's row; TAV_StuResult rows with this interactID are not touched here.
    TavStatement st(db, QStringLiteral("delete from TAV_InteractInfo where interactID = ?"));
    st.bind(interactID);
    return st.exec();
}
