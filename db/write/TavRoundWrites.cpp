#include "TavRoundWrites.h"

#include "ClassRecordRow.h"
#include "TAV_ClassRecord.h"
#include "TAV_InteractInfo.h"
#include "TAV_StuResult.h"
#include "TavStatement.h"
#include "TavWriteData.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QtDebug>

namespace TavRoundWrites {

namespace {

using Outcome = TavWriteOutcome;

// The highest answer type of the interaction bar (evaluation).
const int kMaxAnswerType = 7;

TavWrite tied(TavWrite::Kind kind, int localRecordID, const QString& lessonUUID, int round)
{
    TavWrite write;
    write.kind = kind;
    write.localRecordID = localRecordID;
    write.lessonUUID = lessonUUID;
    write.round = round;
    return write;
}

QJsonObject resultData(const StuResultRow& row)
{
    return { { QStringLiteral("dovaneID"), row.dovaneID },
             { QStringLiteral("result"), row.result },
             { QStringLiteral("createDate"), row.createDate } };
}

QJsonArray resultList(const QList<StuResultRow>& rows)
{
    QJsonArray list;
    for (const StuResultRow& row : rows)
        list.append(resultData(row));
    return list;
}

// The start of a round kept whole, which finds it in the file, and the token its writes share.
QJsonObject startData(const InteractInfoRow& row, const QString& token)
{
    return { { QStringLiteral("token"), token },
             { QStringLiteral("answerType"), row.answerType },
             { QStringLiteral("startTime"), row.startTime },
             { QStringLiteral("createDate"), row.createDate } };
}

StuResultRow readResult(TavWriteData& data, int interactID)
{
    StuResultRow row;
    row.interactID = interactID;
    row.dovaneID = data.id("dovaneID");
    row.result = data.text("result", TavWriteData::kMaxShortText);
    row.createDate = data.time("createDate", true);
    return row;
}

QList<StuResultRow> readResults(TavWriteData& data, int interactID)
{
    QList<StuResultRow> rows;
    const QJsonArray list = data.list("results", TavWriteData::kMaxStudents);
    for (int i = 0; data.ok() && i < list.size(); ++i) {
        data.require(list.at(i).isObject(), QStringLiteral("results: not a list of results"));
        TavWriteData result(list.at(i).toObject());
        rows.append(readResult(result, interactID));
        data.require(result.ok(), QStringLiteral("results: ") + result.problem());
    }
    return rows;
}

InteractInfoRow readStart(TavWriteData& data, int localRecordID, QString* token)
{
    InteractInfoRow row;
    *token = data.text("token", TavWriteData::kMaxShortText);
    data.require(!token->isEmpty(), QStringLiteral("token: empty"));
    row.localRecordID = localRecordID;
    row.answerType = data.number("answerType", 0, kMaxAnswerType);
    row.startTime = data.time("startTime");
    row.createDate = data.time("createDate");
    return row;
}

struct Whole
{
    InteractInfoRow row;
    QString token;
    QList<StuResultRow> results;
};

Whole readWhole(TavWriteData& data, int localRecordID)
{
    Whole whole;
    whole.row = readStart(data, localRecordID, &whole.token);
    whole.row.endTime = data.time("endTime");
    whole.row.answer = data.text("answer", TavWriteData::kMaxShortText);
    whole.row.stationSn = data.text("stationSn", TavWriteData::kMaxShortText);
    data.requireOrder(whole.row.startTime, whole.row.endTime);
    whole.results = readResults(data, -1);
    return whole;
}

// The ids of the rounds kept whole that went in during this run, by token, for their right answers; used on the
// writer's thread only. A try taken back is made again whole, the round before its right answer, so what it left
// here is written over first.
QHash<QString, int>& wholeIds()
{
    static QHash<QString, int> ids;
    return ids;
}

// A result of a round that has ended is not kept: the round went up, or goes up, without it.
bool keepRow(QSqlDatabase db, const StuResultRow& row, bool quiet)
{
    const TAV_StuResult::Keeping kept = TAV_StuResult::getInstance()->keepResult(db, row);
    if (kept == TAV_StuResult::Ended && !quiet)
        qWarning() << "****free interaction" << row.interactID << "has ended: the result of" << row.dovaneID
                   << "that came after it is not kept";
    return kept != TAV_StuResult::Failed;
}

Outcome applyResult(QSqlDatabase db, const TavWrite& write)
{
    TavWriteData data(write.data);
    const StuResultRow row = readResult(data, write.round);
    if (!data.ok())
        return Outcome::Malformed;
    // Read back after a kill, an ended round holds it already: it went in before the round's end.
    return keepRow(db, row, write.maybeWritten) ? Outcome::Written : Outcome::Failed;
}

// -1 when the round is not in the file, 0 when it is open, 1 when it has ended; -2 when that cannot be read.
int roundState(QSqlDatabase db, int round)
{
    TavStatement st(db, QStringLiteral("select endTime is not null from TAV_InteractInfo where interactID = ?"));
    st.bind(round);
    if (!st.exec())
        return -2;
    return st.query().next() ? st.query().value(0).toInt() : -1;
}

Outcome applyRoundEnd(QSqlDatabase db, const TavWrite& write)
{
    TavWriteData data(write.data);
    const QString endTime = data.time("endTime");
    const QList<StuResultRow> rows = readResults(data, write.round);
    if (!data.ok())
        return Outcome::Malformed;
    if (write.maybeWritten) {
        // The end and its results went in together: an ended round has them.
        const int state = roundState(db, write.round);
        if (state == -2)
            return Outcome::Failed;
        if (state == 1)
            return Outcome::Written;
    }
    for (const StuResultRow& row : rows) {
        if (!keepRow(db, row, false))
            return Outcome::Failed;
    }
    return TAV_InteractInfo::getInstance()->endInteraction(db, write.round, endTime) ? Outcome::Written
                                                                                     : Outcome::Failed;
}

Outcome applyRoundAnswer(QSqlDatabase db, const TavWrite& write)
{
    TavWriteData data(write.data);
    const QString answer = data.text("answer", TavWriteData::kMaxShortText);
    int round = write.round;
    if (round != -1)
        return !data.ok()                                                   ? Outcome::Malformed
            : TAV_InteractInfo::getInstance()->setAnswer(db, round, answer) ? Outcome::Written
                                                                            : Outcome::Failed;
    // A round kept whole: it went in before this, in the order handed over.
    QString token;
    const InteractInfoRow start = readStart(data, write.localRecordID, &token);
    if (!data.ok())
        return Outcome::Malformed;
    round = wholeIds().value(token, -1);
    if (round == -1 && !TAV_InteractInfo::getInstance()->findStarted(db, start, &round))
        return Outcome::Failed;
    if (round == -1)
        return Outcome::Written; // sent and deleted with its lesson: nothing to mark
    return TAV_InteractInfo::getInstance()->setAnswer(db, round, answer) ? Outcome::Written : Outcome::Failed;
}

// The round kept whole as the file holds it: the same start and end, and the same students in its results.
bool findWhole(QSqlDatabase db, const Whole& whole, int* stored)
{
    *stored = -1;
    TavStatement st(db,
                    QStringLiteral("select interactID from TAV_InteractInfo where localRecordID = ? and answerType = ? "
                                   "and startTime = ? and createDate = ? and endTime = ? order by interactID"));
    st.bind(whole.row.localRecordID).bind(whole.row.answerType).bind(TavStatement::text(whole.row.startTime));
    st.bind(TavStatement::text(whole.row.createDate)).bind(TavStatement::text(whole.row.endTime));
    if (!st.exec())
        return false;
    QList<int> candidates;
    while (st.query().next())
        candidates.append(st.query().value(0).toInt());
    QSet<QString> students;
    for (const StuResultRow& row : whole.results)
        students.insert(row.dovaneID);
    const quint64 failures = TavStatement::failureCount();
    for (int id : qAsConst(candidates)) {
        QSet<QString> stuck;
        for (const StuResultRow& row : TAV_StuResult::getInstance()->selectByInteract(db, id))
            stuck.insert(row.dovaneID);
        // One that another round of this run, alike in all, took is not this one.
        const QString taken = wholeIds().key(id);
        if (stuck == students && (taken.isEmpty() || taken == whole.token)) {
            *stored = id;
            break;
        }
    }
    return TavStatement::failureCount() == failures;
}

Outcome applyRoundWhole(QSqlDatabase db, const TavWrite& write)
{
    TavWriteData data(write.data);
    Whole whole = readWhole(data, write.localRecordID);
    if (!data.ok())
        return Outcome::Malformed;
    if (write.maybeWritten) {
        int stored = -1;
        if (!findWhole(db, whole, &stored))
            return Outcome::Failed;
        if (stored != -1) {
            wholeIds().insert(whole.token, stored);
            return Outcome::Written;
        }
    }
    // A lesson ended meanwhile has given up waiting for its right answers.
    ClassRecordRow lesson;
    if (whole.row.answer == QLatin1String("-1")
        && TAV_ClassRecord::getInstance()->selectByRecord(db, whole.row.localRecordID, &lesson) == 0
        && !lesson.endTime.isEmpty())
        whole.row.answer.clear();
    const int id = TAV_InteractInfo::getInstance()->insertEnded(db, whole.row);
    if (id == -1)
        return Outcome::Failed;
    wholeIds().insert(whole.token, id);
    for (StuResultRow result : qAsConst(whole.results)) {
        result.interactID = id;
        if (!TAV_StuResult::getInstance()->insertStuResult(db, result))
            return Outcome::Failed;
    }
    return Outcome::Written;
}

void checkData(const TavWrite& write, TavWriteData& data)
{
    switch (write.kind) {
    case TavWrite::Result:
        readResult(data, write.round);
        data.require(write.round > 0, QStringLiteral("a result of no round"));
        break;
    case TavWrite::RoundEnd:
        data.time("endTime");
        readResults(data, write.round);
        data.require(write.round > 0, QStringLiteral("the end of no round"));
        break;
    case TavWrite::RoundAnswer: {
        data.text("answer", TavWriteData::kMaxShortText);
        QString token;
        if (write.round == -1)
            readStart(data, write.localRecordID, &token);
        break;
    }
    case TavWrite::RoundWhole:
        readWhole(data, write.localRecordID);
        data.require(write.round == -1, QStringLiteral("a round kept whole with an id"));
        break;
    default:
        data.require(false, QStringLiteral("not a round's write"));
    }
}

} // namespace

TavWrite result(const StuResultRow& row, int localRecordID, const QString& lessonUUID)
{
    TavWrite write = tied(TavWrite::Result, localRecordID, lessonUUID, row.interactID);
    write.data = resultData(row);
    write.key = QString::number(row.interactID) + QLatin1Char('/') + row.dovaneID;
    return write;
}

TavWrite roundEnd(int interactID, const QList<StuResultRow>& results, const QString& endTime, int localRecordID,
                  const QString& lessonUUID)
{
    TavWrite write = tied(TavWrite::RoundEnd, localRecordID, lessonUUID, interactID);
    write.data = { { QStringLiteral("endTime"), endTime }, { QStringLiteral("results"), resultList(results) } };
    return write;
}

TavWrite roundAnswer(int interactID, const QString& answer, int localRecordID, const QString& lessonUUID)
{
    TavWrite write = tied(TavWrite::RoundAnswer, localRecordID, lessonUUID, interactID);
    write.data = { { QStringLiteral("answer"), answer } };
    // The teacher's last mark counts, also when an earlier one comes back from the side record.
    write.key = QStringLiteral("answer/") + QString::number(interactID);
    return write;
}

TavWrite roundWhole(const InteractInfoRow& row, const QList<StuResultRow>& results, const QString& lessonUUID,
                    const QString& token)
{
    TavWrite write = tied(TavWrite::RoundWhole, row.localRecordID, lessonUUID, -1);
    write.data = startData(row, token);
    write.data.insert(QStringLiteral("endTime"), row.endTime);
    write.data.insert(QStringLiteral("answer"), row.answer);
    write.data.insert(QStringLiteral("stationSn"), row.stationSn);
    write.data.insert(QStringLiteral("results"), resultList(results));
    return write;
}

TavWrite roundWholeAnswer(const InteractInfoRow& row, const QString& answer, const QString& lessonUUID,
                          const QString& token)
{
    TavWrite write = tied(TavWrite::RoundAnswer, row.localRecordID, lessonUUID, -1);
    write.data = startData(row, token);
    write.data.insert(QStringLiteral("answer"), answer);
    write.key = QStringLiteral("answer/") + token;
    return write;
}

bool check(const TavWrite& write, QString* problem)
{
    TavWriteData data(write.data);
    checkData(write, data);
    return data.fits(problem);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    switch (write.kind) {
    case TavWrite::Result:
        return applyResult(db, write);
    case TavWrite::RoundEnd:
        return applyRoundEnd(db, write);
    case TavWrite::RoundAnswer:
        return applyRoundAnswer(db, write);
    case TavWrite::RoundWhole:
        return applyRoundWhole(db, write);
    default:
        return TavWriteOutcome::Malformed;
    }
}

} // namespace TavRoundWrites
