#pragma once

#include "SeatPos.h"
#include "TavWrite.h"
#include "TavWriteKind.h"

#include <QMap>
#include <QString>

// A class's seat plan with its grid size; a newer one of the class takes its place while it waits. Writing it again
// leaves the file as it was: it replaces the class's seats. Refused, with the reason logged, when a student of the
// plan has a seat in another class: the seat table takes one seat a student, so such a plan can never be stored.
namespace TavSeatPlanWrite {

extern const TavWriteKind kind;

// Tied to the lesson open when the plan was made.
TavWrite make(int classID, int rows, int cols, const QMap<QString, SeatPos>& seats, int localRecordID,
              const QString& lessonUUID);

} // namespace TavSeatPlanWrite
