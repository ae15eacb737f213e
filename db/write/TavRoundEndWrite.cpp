/*
 * Checks and applies a round's end: check reads the end time and the results with no database at
 * hand, while apply also reads the round's row, bounds the answers by its start and the end time,
 * keeps each result and then sets the end.
 */
#include "TavRoundEndWrite.h"

#include "TAV_InteractInfo.h"
#include "TavRoundData.h"

namespace TavRoundEndWrite {

namespace {

bool check(const TavWrite& write, QString* problem)
{
    TavWriteData data(write.data);
    const QString endTime = data.time("endTime");
    // Without the round's row only the end time bounds the answers here; apply checks them again
    // against its start.
    TavRoundData::readResults(data, write.round, QString(), endTime);
    data.require(write.round > 0, QStringLiteral("the end of no round"));
    return data.fits(problem);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    TavWriteData data(write.data);
    const QString endTime = data.time("endTime");
    if (!data.ok())
        return TavWriteOutcome::Malformed;
    TavRoundData::Stored round;
    if (!TavRoundData::readStored(db, write.round, &round))
        return TavWriteOutcome::Failed;
    // Its answers came between the round's start and its end.
    data.requireOrder(round.startTime, endTime);
    const QList<StuResultRow> rows = TavRoundData::readResults(data, write.round, round.startTime, endTime);
    if (!TavRoundData::fitsStored(write, data, round))
        return TavWriteOutcome::Malformed;
    // A write that may have gone in already, on a round that has ended, counts as written, so it
    // is not applied a second time.
    if (write.maybeWritten && round.ended)
        return TavWriteOutcome::Written;
    // Results go in before the end; a failed result returns before the end time is set.
    for (const StuResultRow& row : rows) {
        if (!TavRoundData::keepRow(db, row, false))
            return TavWriteOutcome::Failed;
    }
    return TAV_InteractInfo::getInstance()->endInteraction(db, write.round, endTime) ? TavWriteOutcome::Written
                                                                                     : TavWriteOutcome::Failed;
}

} // namespace

const TavWriteKind kind = { TavWrite::RoundEnd, "roundEnd", true, true, true, 2 * 1024 * 1024, check, apply };

} // namespace TavRoundEndWrite
