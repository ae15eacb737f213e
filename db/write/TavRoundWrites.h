#pragma once

#include "InteractInfoRow.h"
#include "StuResultRow.h"
#include "TavWrite.h"

#include <QList>
#include <QString>

// The writes of a free interaction's round: its students' answers as they come in (TavResultWrite), its end
// (TavRoundEndWrite), its right answer (TavRoundAnswerWrite), and a round kept whole when its row could not be
// written at its start (TavRoundWholeWrite). A round started in the file is identified there by its id, a round
// kept whole by its token while the writer's connection lives, else by its start, its end and its students.
namespace TavRoundWrites {

// A student's answer; a newer one of the same student takes its place while it waits.
TavWrite result(const StuResultRow& row, int localRecordID, const QString& lessonUUID);
// The round's results over those kept so far, then its end time.
TavWrite roundEnd(int interactID, const QList<StuResultRow>& results, const QString& endTime, int localRecordID,
                  const QString& lessonUUID);
TavWrite roundAnswer(int interactID, const QString& answer, int localRecordID, const QString& lessonUUID);
// row.endTime is the round's end; token names the round for its right answer.
TavWrite roundWhole(const InteractInfoRow& row, const QList<StuResultRow>& results, const QString& lessonUUID,
                    const QString& token);
// The right answer of a round kept whole (roundWhole with the same token).
TavWrite roundWholeAnswer(const InteractInfoRow& row, const QString& answer, const QString& lessonUUID,
                          const QString& token);

} // namespace TavRoundWrites
