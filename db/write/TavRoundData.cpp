/*
 * Turns a round's rows into the JSON its writes carry and reads them back through TavWriteData,
 * whose field reads go on after a field fails, so callers ask data.ok() or fits() once at the end.
 * The reads build on one another: readWhole uses readStart and readResults, and readResults reads
 * each entry with readResult. readStored and fitsStored serve writes that name a round by its id:
 * the first loads the row, the second turns away, with a log line, a write whose data did not read
 * or whose round belongs to another lesson. keepRow hands a student's result to TAV_StuResult.
 */
#include "TavRoundData.h"

#include "TAV_StuResult.h"
#include "TavStatement.h"
#include "TavWriteKinds.h"

#include <QSet>
#include <QtDebug>

namespace TavRoundData {

namespace {

// The highest answer type of the interaction bar (evaluation).
const int kMaxAnswerType = 7;

} // namespace

// The round's id is left out: the write names its round, and readResult takes the id as an
// argument.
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

// The list may hold at most kMaxStudents entries; each entry is read in its own TavWriteData and
// its problem is copied into data with the "results: " prefix.
QList<StuResultRow> readResults(TavWriteData& data, int interactID, const QString& from, const QString& to)
{
    QList<StuResultRow> rows;
    const QJsonArray list = data.list("results", TavWriteData::kMaxStudents);
    QSet<QString> keypads;
    // With data.ok() in the condition the loop stops at the first bad entry, so the problem names
    // only that one.
    for (int i = 0; data.ok() && i < list.size(); ++i) {
        data.require(list.at(i).isObject(), QStringLiteral("results: not a list of results"));
        TavWriteData result(list.at(i).toObject());
        rows.append(readResult(result, interactID));
        const StuResultRow& row = rows.constLast();
        // Round end's check passes an empty from, so only the end bound is asked there.
        result.requireWithin(QStringLiteral("an answer"), row.createDate, from, to);
        data.require(result.ok(), QStringLiteral("results: ") + result.problem());
        // A keypad answers a round once: its later answer takes the place of the earlier.
        data.require(!keypads.contains(row.dovaneID),
                     QStringLiteral("results: ") + row.dovaneID.left(64) + QStringLiteral(" twice"));
        // A list naming the same keypad twice does not read: the second entry, say of keypad K7,
        // fails with "results: K7 twice".
        keypads.insert(row.dovaneID);
    }
    return rows;
}

// The token must not be empty, and answerType must lie between 0 and kMaxAnswerType.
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

// The results get interactID -1 because the round has no row yet; the id is given when they are
// inserted.
Whole readWhole(TavWriteData& data, int localRecordID)
{
    Whole whole;
    whole.row = readStart(data, localRecordID, &whole.token);
    whole.row.endTime = data.time("endTime");
    whole.row.answer = data.text("answer", TavWriteData::kMaxShortText);
    whole.row.stationSn = data.text("stationSn", TavWriteData::kMaxShortText);
    data.requireOrder(whole.row.startTime, whole.row.endTime);
    whole.results = readResults(data, -1, whole.row.startTime, whole.row.endTime);
    return whole;
}

// A missing row is not a failure: it returns true with found false, and the struct is reset first
// so no field of an earlier read is left in it.
bool readStored(QSqlDatabase db, int round, Stored* stored)
{
    TavStatement st(db,
                    QStringLiteral("select localRecordID, startTime, endTime is not null from TAV_InteractInfo where "
                                   "interactID = ?"));
    st.bind(round);
    if (!st.exec())
        return false;
    *stored = Stored();
    if (st.query().next()) {
        stored->found = true;
        stored->localRecordID = st.query().value(0).toInt();
        stored->startTime = st.query().value(1).toString();
        stored->ended = st.query().value(2).toBool();
    }
    return true;
}

// A round not found in the file fits; only a row of another lesson turns the write away.
bool fitsStored(const TavWrite& write, const TavWriteData& data, const Stored& stored)
{
    if (!data.ok()) {
        TavWriteKinds::logMisfit(write, data.problem());
        return false;
    }
    if (!stored.found || stored.localRecordID == write.localRecordID)
        return true;
    TavWriteKinds::logMisfit(write, QStringLiteral("its round is one of lesson %1").arg(stored.localRecordID));
    return false;
}

// A result of an ended round still counts as done, so a round's end goes on with the rest; only
// Failed gives false.
bool keepRow(QSqlDatabase db, const StuResultRow& row, bool quiet)
{
    const TAV_StuResult::Keeping kept = TAV_StuResult::getInstance()->keepResult(db, row);
    if (kept == TAV_StuResult::Ended && !quiet)
        qWarning() << "****free interaction" << row.interactID << "has ended: the result of" << row.dovaneID
                   << "that came after it is not kept";
    return kept != TAV_StuResult::Failed;
}

} // namespace TavRoundData
