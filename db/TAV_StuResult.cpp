/*
 * Reads and writes students' results in TAV_StuResult, each row tied to a TAV_InteractInfo row by
 * interactID, using TavStatement with bound parameters. Results go in one at a time
 * (insertStuResult), in batches of up to 16 rows per statement (insertResults), or through
 * keepResult, which writes only while that interaction still has no end time. Every new row starts
 * with status 0. selectNotUploaded and pendingOfRecord find those rows, and setUploaded marks them
 * 1. pendingOfRecord joins both tables and returns a TavRowCursor instead of a list.
 */
#include "TAV_StuResult.h"

#include "TavStatement.h"

#include <QtDebug>

namespace {
// The column order fixes the indexes readRows uses, 0 stuResultID through 5 status.
const QString kColumns
    = QStringLiteral("select stuResultID, interactID, dovaneID, createDate, result, status from TAV_StuResult");

QList<StuResultRow> readRows(TavStatement& st)
{
    QList<StuResultRow> list;
    // Set before exec; the loop below only steps forward with next().
    st.setForwardOnly();
    if (!st.exec())
        return list;
    QSqlQuery& q = st.query();
    // One TimeReader is made before the loop and used for every row's createDate.
    TavStatement::TimeReader readTime;
    while (q.next()) {
        StuResultRow row;
        row.stuResultID = q.value(0).toInt();
        row.interactID = q.value(1).toInt();
        row.dovaneID = q.value(2).toString();
        row.createDate = readTime(q.value(3));
        row.result = q.value(4).toString();
        row.status = q.value(5).toBool();
        list.append(row);
    }
    return list;
}
} // namespace

bool TAV_StuResult::insertStuResult(QSqlDatabase db, StuResultRow row, int* stuResultID)
{
    // A negative id comes from a failed insertInteractInfo; no row is written for it.
    if (row.interactID < 0) {
        qWarning() << "****insertStuResult: no interaction, result not written";
        return false;
    }
    TavStatement st(db,
                    QStringLiteral("insert into TAV_StuResult (interactID, dovaneID, createDate, result, status) "
                                   "values(?, ?, ?, ?, ?)"));
    st.bind(row.interactID).bind(TavStatement::text(row.dovaneID)).bind(TavStatement::text(row.createDate));
    st.bind(TavStatement::text(row.result)).bind(0);
    if (!st.exec())
        return false;
    // The pointer may be null when the caller needs no id.
    if (stuResultID)
        *stuResultID = st.lastInsertId();
    return true;
}

bool TAV_StuResult::insertResults(QSqlDatabase db, int interactID, const QList<StuResultRow>& rows)
{
    // A statement for each count up to this is kept prepared.
    const int kRowsPerStatement = 16;
    // Built once. Element n-1 holds the insert for n rows, e.g. element 2 has three value groups
    // and twelve placeholders, since status is the literal 0.
    static const QStringList statements = [] {
        QStringList list;
        QString sql = QStringLiteral("insert into TAV_StuResult (interactID, dovaneID, createDate, result, status) "
                                     "values(?, ?, ?, ?, 0)");
        for (int count = 1; count <= kRowsPerStatement; ++count) {
            list << sql;
            sql += QStringLiteral(", (?, ?, ?, ?, 0)");
        }
        return list;
    }();
    // Rows go in chunks of up to 16, e.g. 40 rows run statements of 16, 16 and 8 rows. An empty
    // list runs nothing and returns true.
    for (int from = 0; from < rows.size(); from += kRowsPerStatement) {
        const int count = qMin(kRowsPerStatement, rows.size() - from);
        TavStatement st(db, statements.at(count - 1));
        // Four binds per row, in placeholder order. Every row gets the interactID argument, not
        // its own.
        for (int i = from; i < from + count; ++i) {
            const StuResultRow& row = rows.at(i);
            st.bind(interactID).bind(TavStatement::text(row.dovaneID)).bind(TavStatement::text(row.createDate));
            st.bind(TavStatement::text(row.result));
        }
        // A failure stops the loop. Chunks already run stay written, because no transaction wraps
        // them here.
        if (!st.exec())
            return false;
    }
    return true;
}

bool TAV_StuResult::updateResult(QSqlDatabase db, int stuResultID, const QString& result, const QString& createDate)
{
    TavStatement st(db, QStringLiteral("update TAV_StuResult set result = ?, createDate = ? where stuResultID = ?"));
    st.bind(TavStatement::text(result)).bind(TavStatement::text(createDate)).bind(stuResultID);
    // A missing stuResultID runs without error but changes no row, which gives false.
    return st.exec() && st.query().numRowsAffected() == 1;
}

TAV_StuResult::Keeping TAV_StuResult::keepResult(QSqlDatabase db, const StuResultRow& row)
{
    // The same condition goes into both statements, and each binds interactID for it after its own
    // parameters.
    static const QString open
        = QStringLiteral("exists (select 1 from TAV_InteractInfo where interactID = ? and endTime is null)");
    TavStatement update(db,
                        QStringLiteral("update TAV_StuResult set result = ?, createDate = ? where interactID = ? and "
                                       "dovaneID = ? and ")
                            + open);
    update.bind(TavStatement::text(row.result)).bind(TavStatement::text(row.createDate)).bind(row.interactID);
    update.bind(TavStatement::text(row.dovaneID)).bind(row.interactID);
    if (!update.exec())
        return Failed;
    // A changed row means the student already had a result in this open interaction, so nothing is
    // inserted.
    if (update.query().numRowsAffected() > 0)
        return Kept;
    // "insert … select … where exists" inserts one row only while the interaction is open; an
    // ended or deleted interaction inserts none, which is reported as Ended.
    TavStatement insert(db,
                        QStringLiteral("insert into TAV_StuResult (interactID, dovaneID, createDate, result, status) "
                                       "select ?, ?, ?, ?, 0 where ")
                            + open);
    insert.bind(row.interactID).bind(TavStatement::text(row.dovaneID)).bind(TavStatement::text(row.createDate));
    insert.bind(TavStatement::text(row.result)).bind(row.interactID);
    if (!insert.exec())
        return Failed;
    return insert.query().numRowsAffected() == 1 ? Kept : Ended;
}

QList<StuResultRow> TAV_StuResult::selectByInteract(QSqlDatabase db, int interactID)
{
    TavStatement st(db, kColumns + QStringLiteral(" where interactID = ? order by stuResultID"));
    st.bind(interactID);
    return readRows(st);
}

QList<StuResultRow> TAV_StuResult::selectNotUploaded(QSqlDatabase db, int interactID)
{
    TavStatement st(db, kColumns + QStringLiteral(" where status = ? and interactID = ? order by stuResultID"));
    st.bind(0).bind(interactID);
    return readRows(st);
}

TavRowCursor TAV_StuResult::pendingOfRecord(QSqlDatabase db, int localRecordID)
{
    // The lesson's interactions, each with its results in id order: both through their parent index, in the
    // order those give, so nothing is sorted and stored lessons are not looked at.
    TavRowCursor rows(
        db,
        QStringLiteral("select r.stuResultID, r.interactID, r.dovaneID, r.createDate, r.result "
                       "from TAV_InteractInfo i inner join TAV_StuResult r on r.interactID = i.interactID "
                       "where i.localRecordID = ? and r.status = ? order by i.interactID, r.stuResultID"));
    // Binds the lesson, then status 0, in placeholder order.
    rows.bind(localRecordID).bind(0);
    return rows;
}

void TAV_StuResult::setUploaded(QSqlDatabase db, int stuResultID)
{
    TavStatement st(db, QStringLiteral("update TAV_StuResult set status = ? where stuResultID = ?"));
    st.bind(1).bind(stuResultID);
    st.exec();
}

bool TAV_StuResult::deleteByInteract(QSqlDatabase db, int interactID)
{
    TavStatement st(db, QStringLiteral("delete from TAV_StuResult where interactID = ?"));
    st.bind(interactID);
    return st.exec();
}
