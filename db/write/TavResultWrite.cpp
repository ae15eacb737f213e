#include "TavResultWrite.h"

#include "TavRoundData.h"

namespace TavResultWrite {

namespace {

bool check(const TavWrite& write, QString* problem)
{
    TavWriteData data(write.data);
    TavRoundData::readResult(data, write.round);
    data.require(write.round > 0, QStringLiteral("a result of no round"));
    return data.fits(problem);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    TavWriteData data(write.data);
    const StuResultRow row = TavRoundData::readResult(data, write.round);
    TavRoundData::Stored round;
    if (!data.ok())
        return TavWriteOutcome::Malformed;
    if (!TavRoundData::readStored(db, write.round, &round))
        return TavWriteOutcome::Failed;
    data.requireWithin(QStringLiteral("an answer"), row.createDate, round.startTime, QString());
    if (!TavRoundData::fitsStored(write, data, round))
        return TavWriteOutcome::Malformed;
    // Read back after a kill, an ended round holds it already: it went in before the round's end. A round the file
    // does not hold (sent and deleted with its lesson) takes nothing.
    if (!round.found)
        return TavWriteOutcome::Written;
    return TavRoundData::keepRow(db, row, write.maybeWritten) ? TavWriteOutcome::Written : TavWriteOutcome::Failed;
}

} // namespace

const TavWriteKind kind = { TavWrite::Result, "result", true, true, false, 64 * 1024, check, apply };

} // namespace TavResultWrite
