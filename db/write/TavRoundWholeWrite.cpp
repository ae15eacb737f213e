/*
 * Inserts an ended round, its results and its token's claim in rounds(), so that a later answer
 * write can find the round by its token. When the write may already have gone in (maybeWritten),
 * findStored looks for the round first: by the round its token took, else among rounds alike in
 * lesson, answer type, start, creation and end, told apart by the signature of their students. A
 * round found there is taken for the token and nothing is inserted.
 */
#include "TavRoundWholeWrite.h"

#include "ClassRecordRow.h"
#include "TAV_ClassRecord.h"
#include "TAV_InteractInfo.h"
#include "TAV_StuResult.h"
#include "TavRoundData.h"
#include "TavStatement.h"

namespace TavRoundWholeWrite {

namespace {

using TavRoundData::Whole;

// Binds the five fields in the order of the placeholders of both lookUp and loadAlike; a change of
// order here breaks both statements.
void bindAlike(TavStatement& st, const InteractInfoRow& row)
{
    st.bind(row.localRecordID).bind(row.answerType).bind(TavStatement::text(row.startTime));
    st.bind(TavStatement::text(row.createDate)).bind(TavStatement::text(row.endTime));
}

// The fields that find a round kept whole among the lesson's rounds.
QByteArray groupOf(const InteractInfoRow& row)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(row.localRecordID)
        .arg(row.answerType)
        .arg(row.startTime, row.createDate, row.endTime)
        .toUtf8();
}

// The students go in in the order of the round's results.
QByteArray signatureOf(const Whole& whole)
{
    QStringList students;
    for (const StuResultRow& row : whole.results)
        students.append(row.dovaneID);
    return TavAlikeRows::signature(groupOf(whole.row), students);
}

// The round its token took before (-1: none), and whether the file holds a round alike in its fields: nearly always
// none, and then nothing more is asked.
bool lookUp(QSqlDatabase db, const Whole& whole, int* taken, bool* alike)
{
    // Built once; the placeholders of takenExpression come first, so bindTaken must run before
    // bindAlike.
    static const QString sql = QStringLiteral("select %1, exists (select 1 from TAV_InteractInfo where "
                                              "localRecordID = ? and answerType = ? and startTime = ? and "
                                              "createDate = ? and endTime = ?)")
                                   .arg(TavAlikeRows::takenExpression());
    TavStatement st(db, sql);
    rounds().bindTaken(st, whole.token);
    bindAlike(st, whole.row);
    if (!st.exec() || !st.query().next())
        return false;
    *taken = st.query().value(0).isNull() ? -1 : st.query().value(0).toInt();
    *alike = st.query().value(1).toBool();
    return true;
}

// The rounds alike in their fields with the signature of their students, in one read.
bool loadAlike(QSqlDatabase db, const InteractInfoRow& row, QHash<int, QByteArray>* signatures)
{
    // The left join keeps a round with no results, as one line with a null dovaneID.
    TavStatement st(db,
                    QStringLiteral("select i.interactID, r.dovaneID from TAV_InteractInfo i left join "
                                   "TAV_StuResult r on r.interactID = i.interactID where i.localRecordID = ? and "
                                   "i.answerType = ? and i.startTime = ? and i.createDate = ? and i.endTime = ?"));
    bindAlike(st, row);
    const auto student = [](const QSqlQuery& read) { return read.value(1).toString(); };
    return TavAlikeRows::load(st, groupOf(row), student, signatures);
}

// The round in the file already: taken by its token before, or alike and not taken.
bool findStored(QSqlDatabase db, const Whole& whole, int* stored)
{
    bool alike = false;
    if (!lookUp(db, whole, stored, &alike))
        return false;
    // The token's round is known, or nothing is alike: no further read is needed.
    if (*stored != -1 || !alike)
        return true;
    const QByteArray signature = signatureOf(whole);
    const auto load = [&](QHash<int, QByteArray>* signatures) { return loadAlike(db, whole.row, signatures); };
    if (!rounds().find(db, groupOf(whole.row), signature, load, stored))
        return false;
    // A found round is dropped under its signature and taken by the token, so no other write of
    // this connection picks the same round.
    return *stored == -1 || (rounds().drop(db, signature, *stored) && rounds().take(db, whole.token, *stored));
}

bool check(const TavWrite& write, QString* problem)
{
    TavWriteData data(write.data);
    TavRoundData::readWhole(data, write.localRecordID);
    return data.fits(problem);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    TavWriteData data(write.data);
    Whole whole = TavRoundData::readWhole(data, write.localRecordID);
    if (!data.ok())
        return TavWriteOutcome::Malformed;
    if (!rounds().ready(db))
        return TavWriteOutcome::Failed;
    if (write.maybeWritten) {
        int stored = -1;
        if (!findStored(db, whole, &stored))
            return TavWriteOutcome::Failed;
        if (stored != -1)
            return TavWriteOutcome::Written;
    }
    // A lesson ended meanwhile has given up waiting for its right answers.
    ClassRecordRow lesson;
    // The answer "-1" is cleared only when the lesson row is read (selectByRecord gives 0) and
    // holds an end time.
    if (whole.row.answer == QLatin1String("-1")
        && TAV_ClassRecord::getInstance()->selectByRecord(db, whole.row.localRecordID, &lesson) == 0
        && !lesson.endTime.isEmpty())
        whole.row.answer.clear();
    // -1 when the row did not go in.
    const int id = TAV_InteractInfo::getInstance()->insertEnded(db, whole.row);
    // Results go in only after the row, and the token takes the new id last, only when both went
    // in.
    return id != -1 && TAV_StuResult::getInstance()->insertResults(db, id, whole.results)
            && rounds().take(db, whole.token, id)
        ? TavWriteOutcome::Written
        : TavWriteOutcome::Failed;
}

} // namespace

const TavWriteKind kind = { TavWrite::RoundWhole, "roundWhole", true, false, false, 2 * 1024 * 1024, check, apply };

// A function-local static, made on its first call and shared with TavRoundAnswerWrite, which finds
// rounds by token through it.
const TavAlikeRows& rounds()
{
    static const TavAlikeRows alike("round");
    return alike;
}

} // namespace TavRoundWholeWrite
