#pragma once

#include "SeatPos.h"
#include "TavWrite.h"
#include "TavWriteKind.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>

// A class's seat plan with its grid size; a newer one of the class takes its place while it waits. Writing it again
// leaves the file as it was: it replaces the class's seats. Refused, with the reason logged, when a student of the
// plan has a seat in another class: the seat table takes one seat a student, so such a plan can never be stored.
namespace TavSeatPlanWrite {

extern const TavWriteKind kind;

// As many rows, and columns, as the sign-in grid has at most.
constexpr int kMaxRows = 99;
constexpr int kMaxCols = 99;

// Tied to the lesson open when the plan was made.
TavWrite make(int classID, int rows, int cols, const QMap<QString, SeatPos>& seats, int localRecordID,
              const QString& lessonUUID);
struct Plan
{
    int classID = 0;
    int rows = 0;
    int cols = 0;
    QMap<QString, SeatPos> seats;
};
// The plan of the write, within the bounds of the sign-in grid; false, with problem saying why, when it does not fit.
bool read(const TavWrite& write, Plan* plan, QString* problem);

} // namespace TavSeatPlanWrite
