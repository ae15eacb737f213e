#pragma once

#include "InteractInfoRow.h"
#include "StuResultRow.h"
#include "TavWrite.h"
#include "TavWriteData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The fields of a free interaction's round as its writes carry them, read within the bounds of the interaction
// screens, and the round's row as the file holds it: what the four kinds of a round's write share.
namespace TavRoundData {

QJsonObject resultData(const StuResultRow& row);
QJsonArray resultList(const QList<StuResultRow>& rows);
// The start of a round kept whole, which finds it in the file, and the token its writes share.
QJsonObject startData(const InteractInfoRow& row, const QString& token);

StuResultRow readResult(TavWriteData& data, int interactID);
// A round's answers, one per keypad, each given between from and to (TavWriteData::requireWithin; an empty bound
// is not asked).
QList<StuResultRow> readResults(TavWriteData& data, int interactID, const QString& from, const QString& to);
InteractInfoRow readStart(TavWriteData& data, int localRecordID, QString* token);

struct Whole
{
    InteractInfoRow row;
    QString token;
    QList<StuResultRow> results;
};
// A round kept whole: its start, its end after it, and its answers within the two.
Whole readWhole(TavWriteData& data, int localRecordID);

// A round's row in the file.
struct Stored
{
    bool found = false;
    int localRecordID = -1;
    QString startTime;
    bool ended = false;
};
// False when the row cannot be read.
bool readStored(QSqlDatabase db, int round, Stored* stored);
// Whether the write's data, read against its round's row in the file, fits, and the round is one of the write's own
// lesson; what does not is logged.
bool fitsStored(const TavWrite& write, const TavWriteData& data, const Stored& stored);

// The student's answer into the round while it is open. A result of a round that has ended is not kept: the round
// went up, or goes up, without it (quiet: without a word in the log). False when a statement failed.
bool keepRow(QSqlDatabase db, const StuResultRow& row, bool quiet);

} // namespace TavRoundData
