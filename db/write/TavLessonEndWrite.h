#pragma once

#include "TavWrite.h"
#include "TavWriteKind.h"

#include <QString>

// A lesson's end as the teacher closed it: its name and end time, with what ends along with it (its rounds still
// open, its right answers still to come). A lesson ends once: one whose end is in the file is left as it is.
namespace TavLessonEndWrite {

extern const TavWriteKind kind;

// endTime as "yyyy-MM-dd HH:mm:ss".
TavWrite make(int localRecordID, const QString& lessonUUID, const QString& name, const QString& endTime);

} // namespace TavLessonEndWrite
