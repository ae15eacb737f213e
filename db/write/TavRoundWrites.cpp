/*
 * Builds the TavWrite of each kind of round write, with its data under the field names that
 * TavRoundData and the write kinds read. Each is tied to a lesson; those of a round in the file
 * also carry its id, and key, where set, lets a newer write take the place of an older one that
 * waits.
 */
#include "TavRoundWrites.h"

#include "TavRoundData.h"

namespace TavRoundWrites {

TavWrite result(const StuResultRow& row, int localRecordID, const QString& lessonUUID)
{
    TavWrite write = TavWrite::tied(TavWrite::Result, localRecordID, lessonUUID, row.interactID);
    write.data = TavRoundData::resultData(row);
    // One key a student and round, e.g. round 15 and keypad K7 give "15/K7".
    write.key = QString::number(row.interactID) + QLatin1Char('/') + row.dovaneID;
    return write;
}

TavWrite roundEnd(int interactID, const QList<StuResultRow>& results, const QString& endTime, int localRecordID,
                  const QString& lessonUUID)
{
    TavWrite write = TavWrite::tied(TavWrite::RoundEnd, localRecordID, lessonUUID, interactID);
    write.data
        = { { QStringLiteral("endTime"), endTime }, { QStringLiteral("results"), TavRoundData::resultList(results) } };
    return write;
}

TavWrite roundAnswer(int interactID, const QString& answer, int localRecordID, const QString& lessonUUID)
{
    TavWrite write = TavWrite::tied(TavWrite::RoundAnswer, localRecordID, lessonUUID, interactID);
    write.data = { { QStringLiteral("answer"), answer } };
    // The teacher's last mark counts, also when an earlier one comes back from the side record.
    write.key = QStringLiteral("answer/") + QString::number(interactID);
    return write;
}

TavWrite roundWhole(const InteractInfoRow& row, const QList<StuResultRow>& results, const QString& lessonUUID,
                    const QString& token)
{
    // No round id: the round has no row yet, and its token stands for it.
    TavWrite write = TavWrite::tied(TavWrite::RoundWhole, row.localRecordID, lessonUUID);
    write.data = TavRoundData::startData(row, token);
    write.data.insert(QStringLiteral("endTime"), row.endTime);
    write.data.insert(QStringLiteral("answer"), row.answer);
    write.data.insert(QStringLiteral("stationSn"), row.stationSn);
    write.data.insert(QStringLiteral("results"), TavRoundData::resultList(results));
    return write;
}

TavWrite roundWholeAnswer(const InteractInfoRow& row, const QString& answer, const QString& lessonUUID,
                          const QString& token)
{
    // Made without a round id, so the answer write reads the start and the token from the data and
    // finds its round through them.
    TavWrite write = TavWrite::tied(TavWrite::RoundAnswer, row.localRecordID, lessonUUID);
    write.data = TavRoundData::startData(row, token);
    write.data.insert(QStringLiteral("answer"), answer);
    // Keyed by the token, in the same "answer/" space as answers keyed by a round's id.
    write.key = QStringLiteral("answer/") + token;
    return write;
}

} // namespace TavRoundWrites
