#include "TavRoundAnswerWrite.h"

#include "TAV_InteractInfo.h"
#include "TavRoundData.h"
#include "TavRoundWholeWrite.h"

namespace TavRoundAnswerWrite {

namespace {

bool check(const TavWrite& write, QString* problem)
{
    TavWriteData data(write.data);
    data.text("answer", TavWriteData::kMaxShortText);
    QString token;
    if (write.round == -1)
        TavRoundData::readStart(data, write.localRecordID, &token);
    return data.fits(problem);
}

// The round kept whole that the token names: the one it went in as (it went in before this, in the order handed
// over), else the newest alike in its start.
bool wholeRound(QSqlDatabase db, const InteractInfoRow& start, const QString& token, int* round)
{
    const TavAlikeRows& rounds = TavRoundWholeWrite::rounds();
    if (!rounds.ready(db) || !rounds.taken(db, token, round))
        return false;
    return *round != -1 || TAV_InteractInfo::getInstance()->findStarted(db, start, round);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    TavWriteData data(write.data);
    const QString answer = data.text("answer", TavWriteData::kMaxShortText);
    int round = write.round;
    QString token;
    const InteractInfoRow start
        = round == -1 ? TavRoundData::readStart(data, write.localRecordID, &token) : InteractInfoRow();
    if (!data.ok())
        return TavWriteOutcome::Malformed;
    if (round != -1) {
        TavRoundData::Stored stored;
        if (!TavRoundData::readStored(db, round, &stored))
            return TavWriteOutcome::Failed;
        if (!TavRoundData::fitsStored(write, data, stored))
            return TavWriteOutcome::Malformed;
    } else {
        if (!wholeRound(db, start, token, &round))
            return TavWriteOutcome::Failed;
        if (round == -1)
            return TavWriteOutcome::Written; // sent and deleted with its lesson: nothing to mark
    }
    return TAV_InteractInfo::getInstance()->setAnswer(db, round, answer) ? TavWriteOutcome::Written
                                                                         : TavWriteOutcome::Failed;
}

} // namespace

const TavWriteKind kind = { TavWrite::RoundAnswer, "roundAnswer", true, true, false, 64 * 1024, check, apply };

} // namespace TavRoundAnswerWrite
