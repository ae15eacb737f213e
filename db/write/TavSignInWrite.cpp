/*
 * Defines the sign-in kind of write. make turns a sign-in row and its students into a TavWrite,
 * and check and apply both read that write back through read, which rejects data outside the
 * sign-in's bounds. apply inserts the sign-in and then its students. When the write may already be
 * in the file, apply first looks for an alike sign-in through TavAlikeRows, matched by the group
 * fields and a signature of the students, and counts it as written if one is found. After each
 * insert the new sign-in is added to TavAlikeRows so later lookups find it.
 */
#include "TavSignInWrite.h"

#include "TAV_SignInfo.h"
#include "TAV_SignStuInfo.h"
#include "TavAlikeRows.h"
#include "TavStatement.h"
#include "TavWriteData.h"

#include <QJsonArray>
#include <QtDebug>

namespace TavSignInWrite {

namespace {

const TavAlikeRows& signIns()
{
    static const TavAlikeRows alike("signIn");
    return alike;
}

// The fields that find a sign-in among the lesson's.
QByteArray groupOf(const SignInfoRow& row)
{
    // Example: lesson 12 gives "12|start|end|station", with the three texts as they are in the
    // row.
    return QStringLiteral("%1|%2|%3|%4").arg(row.localRecordID).arg(row.startTime, row.endTime, row.stationSn).toUtf8();
}

void bindAlike(TavStatement& st, const SignInfoRow& row)
{
    // The four values go in the order of the where clauses shared by both queries below.
    st.bind(row.localRecordID).bind(TavStatement::optionalTime(row.startTime));
    st.bind(TavStatement::optionalTime(row.endTime)).bind(TavStatement::text(row.stationSn));
}

QString memberOf(const QString& dovaneID, const QString& time)
{
    // A tab keeps the id and the time apart in the signature.
    return dovaneID + QLatin1Char('\t') + time;
}

QByteArray signatureOf(const SignInfoRow& row, const QMap<QString, QString>& signedStudents)
{
    // QMap walks its keys in order, so the same students always give the same list, whatever order
    // they were added in.
    QStringList students;
    for (auto it = signedStudents.cbegin(); it != signedStudents.cend(); ++it)
        students.append(memberOf(it.key(), it.value()));
    return TavAlikeRows::signature(groupOf(row), students);
}

// The sign-ins alike in their fields, with the signature of their students, in one read.
bool loadAlike(QSqlDatabase db, const SignInfoRow& row, QHash<int, QByteArray>* signatures)
{
    // The left join keeps a sign-in with no students as one row whose student columns are null.
    TavStatement st(db,
                    QStringLiteral("select s.signID, t.dovaneID, t.createDate from TAV_SignInfo s left join "
                                   "TAV_SignStuInfo t on t.signID = s.signID where s.localRecordID = ? and "
                                   "s.startTime = ? and s.endTime = ? and s.stationSn = ?"));
    bindAlike(st, row);
    const auto student = [](const QSqlQuery& read) {
        return memberOf(read.value(1).toString(), TavStatement::readTime(read.value(2)));
    };
    return TavAlikeRows::load(st, groupOf(row), student, signatures);
}

// The sign-in in the file already, alike in its fields and students: -1 when none.
bool findStored(QSqlDatabase db, const SignInfoRow& row, const QMap<QString, QString>& signedStudents, int* stored)
{
    *stored = -1;
    // Nearly always none alike, and then nothing more is asked.
    TavStatement alike(db,
                       QStringLiteral("select exists (select 1 from TAV_SignInfo where localRecordID = ? and "
                                      "startTime = ? and endTime = ? and stationSn = ?)"));
    bindAlike(alike, row);
    // A failed query is a failure, not a sign of no match.
    if (!alike.exec() || !alike.query().next())
        return false;
    // No sign-in shares the fields: done, with stored still -1.
    if (!alike.query().value(0).toBool())
        return true;
    const auto load = [&](QHash<int, QByteArray>* signatures) { return loadAlike(db, row, signatures); };
    // Only when some sign-in shares the fields are the students compared, through the signatures
    // that load reads.
    return signIns().find(db, groupOf(row), signatureOf(row, signedStudents), load, stored);
}

// The row and the students of the write, within the bounds of the sign-in screen; false, with problem saying why,
// when they do not fit.
bool read(const TavWrite& write, SignInfoRow* row, QMap<QString, QString>* signedStudents, QString* problem)
{
    TavWriteData data(write.data);
    row->localRecordID = write.localRecordID;
    row->startTime = data.time("startTime");
    row->endTime = data.time("endTime");
    row->createDate = data.time("createDate");
    // The end may not come before the start.
    data.requireOrder(row->startTime, row->endTime);
    row->stationSn = data.text("stationSn", TavWriteData::kMaxShortText);
    const QJsonArray students = data.list("students", TavWriteData::kMaxStudents);
    // The loop stops at the first student that fails, since data.ok() is then false.
    for (int i = 0; data.ok() && i < students.size(); ++i) {
        data.require(students.at(i).isObject(), QStringLiteral("students: not a list of students"));
        TavWriteData student(students.at(i).toObject());
        const QString dovaneID = student.id("dovaneID");
        const QString time = student.time("time");
        // Signed in while it ran, or earlier in the lesson: never after it ended.
        student.requireWithin(QStringLiteral("a sign-in"), time, QString(), row->endTime);
        data.require(student.ok(), QStringLiteral("students: ") + student.problem());
        // A dovaneID that comes twice makes the write malformed; only its first 64 characters go
        // into the problem.
        data.require(!signedStudents->contains(dovaneID),
                     QStringLiteral("students: ") + dovaneID.left(64) + QStringLiteral(" twice"));
        signedStudents->insert(dovaneID, time);
    }
    // fits gives the first problem found; apply passes nullptr, since it needs only the answer.
    return data.fits(problem);
}

bool check(const TavWrite& write, QString* problem)
{
    SignInfoRow row;
    QMap<QString, QString> students;
    // Only the reading counts; the row and students are thrown away.
    return read(write, &row, &students, problem);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    SignInfoRow row;
    QMap<QString, QString> signedStudents;
    // A write that does not read back is never retried as a failure.
    if (!read(write, &row, &signedStudents, nullptr))
        return TavWriteOutcome::Malformed;
    if (!signIns().ready(db))
        return TavWriteOutcome::Failed;
    // Only a write that may have reached the file already is looked for, so a replay after a kill
    // does not insert the sign-in twice.
    if (write.maybeWritten) {
        int same = -1;
        if (!findStored(db, row, signedStudents, &same))
            return TavWriteOutcome::Failed;
        if (same != -1) {
            qDebug() << "the sign-in of lesson" << write.localRecordID << "started" << row.startTime
                     << "is in the file already as sign-in" << same;
            return TavWriteOutcome::Written;
        }
    }
    // The sign-in goes in first, because its students are stored under the signID it gets.
    if (TAV_SignInfo::getInstance()->insertEnded(db, row) < 0
        || !TAV_SignStuInfo::getInstance()->insertForSign(db, row.signID, signedStudents))
        return TavWriteOutcome::Failed;
    // Alike sign-ins read back after it find it.
    return signIns().add(db, groupOf(row), signatureOf(row, signedStudents), row.signID) ? TavWriteOutcome::Written
                                                                                         : TavWriteOutcome::Failed;
}

} // namespace

const TavWriteKind kind = { TavWrite::SignIn, "signIn", false, false, false, 2 * 1024 * 1024, check, apply };

// Writes the same field names that read takes back, with students in dovaneID order.
TavWrite make(const SignInfoRow& row, const QMap<QString, QString>& signedStudents, const QString& lessonUUID)
{
    QJsonArray students;
    for (auto it = signedStudents.cbegin(); it != signedStudents.cend(); ++it)
        students.append(
            QJsonObject { { QStringLiteral("dovaneID"), it.key() }, { QStringLiteral("time"), it.value() } });
    TavWrite write = TavWrite::tied(TavWrite::SignIn, row.localRecordID, lessonUUID);
    write.data = { { QStringLiteral("startTime"), row.startTime },
                   { QStringLiteral("endTime"), row.endTime },
                   { QStringLiteral("createDate"), row.createDate },
                   { QStringLiteral("stationSn"), row.stationSn },
                   { QStringLiteral("students"), students } };
    return write;
}

} // namespace TavSignInWrite
