/*
 * Defines the lesson-end kind of write. make() packs a lesson's name and end time into a write
 * keyed by its lesson, and check() reads those fields without touching the database. apply() reads
 * them again and hands them, with the rounds TavWriteBehind still holds, to
 * TAV_ClassRecord::writeLessonEnd. A write read back from the record is first looked up, and a
 * lesson whose end time is already set is reported Written without writing.
 */
#include "TavLessonEndWrite.h"

#include "ClassRecordRow.h"
#include "TAV_ClassRecord.h"
#include "TavWriteBehind.h"
#include "TavWriteData.h"

namespace TavLessonEndWrite {

namespace {

// Reads the same fields with the same limits as apply(), so a write that passes here is one
// apply() can read; the values are dropped.
bool check(const TavWrite& write, QString* problem)
{
    TavWriteData data(write.data);
    data.text("name", TavWriteData::kMaxNameLength);
    data.time("endTime");
    return data.fits(problem);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    TavWriteData data(write.data);
    const QString name = data.text("name", TavWriteData::kMaxNameLength);
    const QString endTime = data.time("endTime");
    if (!data.ok())
        return TavWriteOutcome::Malformed;
    // Only a write read back from the record can already be in the file; a new one goes straight
    // to writeLessonEnd.
    if (write.maybeWritten) {
        // Its end went in with everything that ends along with it.
        ClassRecordRow lesson;
        // A non-zero result from selectByRecord gives Failed, not Malformed, so a database error
        // is not taken for bad data.
        if (TAV_ClassRecord::getInstance()->selectByRecord(db, write.localRecordID, &lesson) != 0)
            return TavWriteOutcome::Failed;
        if (!lesson.endTime.isEmpty())
            return TavWriteOutcome::Written;
    }
    const QSet<int> held = TavWriteBehind::getInstance()->heldRounds(db);
    return TAV_ClassRecord::getInstance()->writeLessonEnd(db, write.localRecordID, name, endTime, held)
        ? TavWriteOutcome::Written
        : TavWriteOutcome::Failed;
}

} // namespace

const TavWriteKind kind = { TavWrite::LessonEnd, "lessonEnd", false, false, false, 256 * 1024, check, apply };

TavWrite make(int localRecordID, const QString& lessonUUID, const QString& name, const QString& endTime)
{
    TavWrite write = TavWrite::tied(TavWrite::LessonEnd, localRecordID, lessonUUID);
    write.data = { { QStringLiteral("name"), name }, { QStringLiteral("endTime"), endTime } };
    // One key per lesson, for example "lessonEnd/42" for lesson 42.
    write.key = QStringLiteral("lessonEnd/") + QString::number(localRecordID);
    return write;
}

} // namespace TavLessonEndWrite
