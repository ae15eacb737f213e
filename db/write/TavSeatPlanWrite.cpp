/*
 * Carries a class's seat plan as a write: make builds it, and read checks it against the bounds of
 * the sign-in grid for both check and apply, so a plan passes the same rules each time. apply
 * refuses a plan whose student has a seat in another class, and otherwise saves the seats and then
 * the grid size.
 */
#include "TavSeatPlanWrite.h"

#include "TAV_ClassInfo.h"
#include "TAV_StuSortInfo.h"
#include "TavStatement.h"
#include "TavWriteData.h"

#include <QJsonArray>
#include <QSet>
#include <QtDebug>

#include <limits>

namespace TavSeatPlanWrite {

namespace {

// As many rows, and columns, as the sign-in grid has at most.
constexpr int kMaxRows = 99;
constexpr int kMaxCols = 99;

// Seats are keyed by dovaneID, so a student has at most one seat in the plan.
struct Plan
{
    int classID = 0;
    int rows = 0;
    int cols = 0;
    QMap<QString, SeatPos> seats;
};

// The student of the plan who has a seat in another class, with that class.
QString seatedElsewhere(QSqlDatabase db, int classID, const QMap<QString, SeatPos>& seats, bool* failed)
{
    *failed = false;
    for (auto it = seats.cbegin(); it != seats.cend(); ++it) {
        TavStatement st(db, QStringLiteral("select classID from TAV_StuSortInfo where dovaneID = ? and classID <> ?"));
        st.bind(TavStatement::text(it.key())).bind(classID);
        if (!st.exec()) {
            *failed = true;
            return QString();
        }
        if (st.query().next())
            return it.key() + QStringLiteral(" (class ") + st.query().value(0).toString() + QLatin1Char(')');
    }
    return QString();
}

// The plan of the write, within the bounds of the sign-in grid; false, with problem saying why, when it does not fit.
bool read(const TavWrite& write, Plan* plan, QString* problem)
{
    TavWriteData data(write.data);
    plan->classID = data.number("classID", 0, std::numeric_limits<int>::max());
    plan->rows = data.number("rows", 0, kMaxRows);
    plan->cols = data.number("cols", 0, kMaxCols);
    // The list may hold at most rows times cols seats, e.g. 30 for a grid of 5 by 6.
    const QJsonArray list = data.list("seats", plan->rows * plan->cols);
    QSet<int> taken;
    for (int i = 0; data.ok() && i < list.size(); ++i) {
        data.require(list.at(i).isObject(), QStringLiteral("seats: not a list of seats"));
        TavWriteData seat(list.at(i).toObject());
        const QString dovaneID = seat.id("dovaneID");
        const SeatPos at { seat.number("row", 0, plan->rows - 1), seat.number("col", 0, plan->cols - 1) };
        data.require(seat.ok(), QStringLiteral("seats: ") + seat.problem());
        // One student a seat, one seat a student.
        data.require(!taken.contains(at.row * kMaxCols + at.col) && !plan->seats.contains(dovaneID),
                     QStringLiteral("seats: a seat or a student twice"));
        taken.insert(at.row * kMaxCols + at.col);
        plan->seats.insert(dovaneID, at);
    }
    // problem may be null, as apply passes it.
    return data.fits(problem);
}

bool check(const TavWrite& write, QString* problem)
{
    Plan plan;
    return read(write, &plan, problem);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    Plan plan;
    if (!read(write, &plan, nullptr))
        return TavWriteOutcome::Malformed;
    bool failed = false;
    const QString elsewhere = seatedElsewhere(db, plan.classID, plan.seats, &failed);
    if (failed)
        return TavWriteOutcome::Failed;
    // Refused, not failed, with the student's text cut to 200 characters in the log.
    if (!elsewhere.isEmpty()) {
        qWarning().noquote() << QStringLiteral("****the seat plan of class %1 cannot be kept: %2 has a seat in "
                                               "another class")
                                    .arg(plan.classID)
                                    .arg(elsewhere.left(200));
        return TavWriteOutcome::Refused;
    }
    // Seats first, then the grid size; setColRow does not run when saveSeats fails.
    return TAV_StuSortInfo::getInstance()->saveSeats(db, plan.seats, plan.classID)
            && TAV_ClassInfo::getInstance()->setColRow(db, plan.rows, plan.cols, plan.classID)
        ? TavWriteOutcome::Written
        : TavWriteOutcome::Failed;
}

} // namespace

const TavWriteKind kind = { TavWrite::SeatPlan, "seatPlan", false, false, false, 2 * 1024 * 1024, check, apply };

TavWrite make(int classID, int rows, int cols, const QMap<QString, SeatPos>& seats, int localRecordID,
              const QString& lessonUUID)
{
    QJsonArray list;
    // QMap goes in key order, so the seats are listed by dovaneID.
    for (auto it = seats.cbegin(); it != seats.cend(); ++it)
        list.append(QJsonObject { { QStringLiteral("dovaneID"), it.key() },
                                  { QStringLiteral("row"), it.value().row },
                                  { QStringLiteral("col"), it.value().col } });
    TavWrite write = TavWrite::tied(TavWrite::SeatPlan, localRecordID, lessonUUID);
    write.data = { { QStringLiteral("classID"), classID },
                   { QStringLiteral("rows"), rows },
                   { QStringLiteral("cols"), cols },
                   { QStringLiteral("seats"), list } };
    // One key a class, so a newer plan of the class takes the place of a waiting one.
    write.key = QStringLiteral("seatPlan/") + QString::number(classID);
    return write;
}

} // namespace TavSeatPlanWrite
