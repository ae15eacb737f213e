/*
 * Keeps the state of a class sign-in behind the seat window: the seat grid of the class, who
 * signed and when, the attendance and the seat plan. initSign builds the grid from the students in
 * memory and from a kept or stored plan. start and stop bracket a sign-in on the receiver,
 * keyPressed marks students while it runs, and stop hands the whole sign-in to the write-behind
 * queue. Seat plans from saveSeats go the same way and are also kept in m_keptPlans, so a later
 * initSign sees them before the file does.
 */
#include "ZUStuSignSer.h"

#include "TAVDatabase.h"
#include "TAVMemInfo.h"
#include "TAV_StuSortInfo.h"
#include "TAV_SubjectInfo.h"
#include "TavSeatPlanWrite.h"
#include "TavShortRead.h"
#include "TavSignInWrite.h"
#include "TavWriteBehind.h"
#include "ZUHdApi.h"
#include "ZUHdManager.h"

#include <QDateTime>
#include <QDebug>

namespace {

// Local time to the second, used for the start and end of a sign-in and for each student's first
// key.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// QMap walks in key order, so once the sizes match, stepping through both maps side by side
// compares them entry by entry; two empty plans count as the same.
bool samePlan(const QMap<QString, SeatPos>& a, const QMap<QString, SeatPos>& b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(), other = b.cbegin(); it != a.cend(); ++it, ++other) {
        if (it.key() != other.key() || it->row != other->row || it->col != other->col)
            return false;
    }
    return true;
}

} // namespace

ZUStuSignSer::ZUStuSignSer(QObject* parent)
    : QObject(parent)
{
}

// The columns that fit the window, never fewer than one: a width of 1920 gives (1920 - 222) / 105
// = 16, and any width under 327 gives 1.
int ZUStuSignSer::maxCols(int windowWidth)
{
    return qMax(1, (windowWidth - 222) / 105);
}

// Null when no receiver is in use, so callers check it before use.
ZUHdApi* ZUStuSignSer::device() const
{
    return ZUHdManager::getInstance()->currentApi();
}

void ZUStuSignSer::initSign(int windowWidth)
{
    TAVMemInfo* mem = TAVMemInfo::getInstance();
    const ClassRecordRow& lesson = mem->currentRecord;
    // The lesson's last sign-in shows again as this window ended it, also while its write still waits for the
    // file.
    if (lesson.localRecordID != m_lastRecordId || lesson.UUID != m_lastRecordUUID || m_resetDone)
        m_signed.clear();
    // Remembered so the next initSign can tell whether the lesson changed and the signed students
    // must go.
    m_lastRecordId = lesson.localRecordID;
    m_lastRecordUUID = lesson.UUID;
    m_maxCols = maxCols(windowWidth);
    // What this run stored belongs to the file it had open.
    if (m_keptOpening != TAVDatabase::getInstance()->openings()) {
        // Plans kept under an earlier opening are dropped, and the opening count is noted for the
        // next call.
        m_keptPlans.clear();
        m_keptOpening = TAVDatabase::getInstance()->openings();
    }

    QVector<SeatTile> students;
    for (const StudentInfoRow& row : mem->studentMap) {
        SeatTile tile;
        tile.studentId = row.dovaneID;
        tile.name = row.name;
        tile.keypadSn = row.sn;
        // Taken from m_signed, which survives when the same lesson opens again without a reset.
        tile.signedIn = m_signed.contains(row.dovaneID);
        students.append(tile);
    }
    m_total = students.size();
    // Six significant digits here: 3 of 7 signed gives 42.8571%; a class without students gives
    // 0%.
    m_attendance = m_total ? QString::number(double(m_signed.size()) / m_total * 100, 'g', 6) + "%" : "0%";

    // A plan this run stored is the class's plan, also while its write still waits for the file.
    const int classID = mem->currentClass.classID;
    const auto kept = m_keptPlans.constFind(classID);
    QMap<QString, SeatPos> seats;
    {
        TavShortRead read;
        if (kept == m_keptPlans.constEnd())
            seats = TAV_StuSortInfo::getInstance()->selectByClass(read.db(), classID);
        // A file that did not let the first read in is not asked twice.
        if (read.cause() == TavWriteCause::None)
            m_subject = TAV_SubjectInfo::getInstance()->selectSubjectName(read.db(), lesson.subjectID);
        // Kept so the fallback subject below and m_planKnown know whether the file let the read
        // in.
        m_readCause = read.cause();
    }
    if (m_readCause != TavWriteCause::None)
        m_subject = mem->currentSubjectName;
    // Unknown only with no kept plan and a failed read; the class is then seated in order, but its
    // stored plan is left alone here and in saveSeats.
    m_planKnown = kept != m_keptPlans.constEnd() || m_readCause == TavWriteCause::None;
    if (kept != m_keptPlans.constEnd())
        seats = *kept;
    else if (!m_planKnown)
        qWarning().noquote() << QStringLiteral("****the seat plan of class %1 was not read (%2): the class is seated "
                                               "in order")
                                    .arg(classID)
                                    .arg(TavWriteCause::text(m_readCause));

    m_grid.clear();
    if (!students.isEmpty()) {
        // A plan is tried only when it has as many seats as students, its columns fit the window
        // and it has rows; seatStored then decides.
        bool stored
            = seats.size() == students.size() && mem->currentClass.col <= m_maxCols && mem->currentClass.row != 0;
        if (stored)
            stored = m_grid.seatStored(students, seats, mem->currentClass.row, mem->currentClass.col, m_maxCols);
        if (!stored) {
            // The plan no longer fits the class or the window: seat everyone afresh.
            if (m_planKnown) {
                // An unusable stored plan is replaced by an empty one of 0 rows and 0 columns, so
                // later openings seat the class afresh too.
                if (!seats.isEmpty())
                    keepPlan(classID, 0, 0, {});
                mem->currentClass.row = 0;
                mem->currentClass.col = 0;
            }
            m_grid.seatAutomatically(students, m_maxCols);
        }
    }
    // The grid as opened; saveSeats compares the current grid with it.
    m_openedPlan = m_grid.seatPlan();
    m_openedRows = m_grid.rows();
    m_openedCols = m_grid.cols();
}

ZUStuSignSer::StartResult ZUStuSignSer::start()
{
    // A second start while one runs changes nothing.
    if (m_signing)
        return Started;
    ZUHdApi* api = device();
    const QString serial = api ? api->serialNumber() : QString();
    // A missing receiver, or one without a serial number, cannot sign anyone in.
    if (serial.isEmpty())
        return NoReceiver;
    if (!api->startSingleQuiz(-1)) {
        qWarning() << "****sign-in not started: the receiver refused to start answering";
        // Nothing is recorded and m_signing stays false, so the window can try again.
        return NotStarted;
    }
    // The sign-in's row is written whole when it ends: no sign-in without its students is ever in the file.
    const ClassRecordRow& lesson = TAVMemInfo::getInstance()->currentRecord;
    m_signStart = now();
    m_signStation = serial;
    // The lesson is taken now, so stop files the sign-in under the lesson it began in, even if
    // another lesson is current by then.
    m_signLesson = lesson.localRecordID;
    m_signLessonUUID = lesson.UUID;
    m_signing = true;
    return Started;
}

bool ZUStuSignSer::stop()
{
    if (!m_signing)
        return false;
    SignInfoRow row;
    row.localRecordID = m_signLesson;
    row.startTime = m_signStart;
    row.createDate = m_signStart;
    row.endTime = now();
    row.stationSn = m_signStation;
    // One write carries the sign-in row and the signed students, tied to the lesson's id and UUID.
    TavWriteBehind::getInstance()->hand(TavSignInWrite::make(row, m_signed, m_signLessonUUID));
    m_signing = false;
    // m_signing is already false here, so later keys are ignored even when no receiver is left to
    // stop.
    if (ZUHdApi* api = device())
        api->stopQuiz();
    // The next initSign of the same lesson shows these students as signed.
    m_resetDone = false;
    return true;
}

void ZUStuSignSer::reset()
{
    // Refused while a sign-in runs.
    if (m_signing)
        return;
    // Makes the next initSign start with nobody signed, even for the same lesson.
    m_resetDone = true;
    m_signed.clear();
    m_attendance = QStringLiteral("0%");
    for (int r = 0; r < m_grid.rows(); ++r) {
        for (int c = 0; c < m_grid.cols(); ++c)
            m_grid.seat(r, c).signedIn = false;
    }
}

QVector<QPoint> ZUStuSignSer::keyPressed(int keypadId)
{
    QVector<QPoint> changed;
    if (!m_signing)
        return changed;
    // Keypads are matched as decimal text: keypad 1234 matches sn "1234".
    const QString keypad = QString::number(keypadId);
    bool done = false;
    for (int r = 0; r < m_grid.rows() && !done; ++r) {
        for (int c = 0; c < m_grid.cols() && !done; ++c) {
            SeatTile& tile = m_grid.seat(r, c);
            if (tile.studentId.isEmpty() || tile.keypadSn != keypad)
                continue;
            // A student signs once per sign-in, with the time of his first key.
            done = m_signed.contains(tile.studentId);
            if (done)
                break;
            m_signed.insert(tile.studentId, now());
            tile.signedIn = true;
            // x is the column and y the row.
            changed.append(QPoint(c, r));
        }
    }
    if (!changed.isEmpty() && m_total > 0)
        m_attendance = QString::number(double(m_signed.size()) / m_total * 100, 'f', 0) + "%";
    return changed;
}

bool ZUStuSignSer::saveSeats()
{
    TAVMemInfo* mem = TAVMemInfo::getInstance();
    const int classID = mem->currentClass.classID;
    const QMap<QString, SeatPos> plan = m_grid.seatPlan();
    // The grid still stands as seated from an unreadable plan, so writing it would overwrite the
    // stored plan with the order alone.
    if (!m_planKnown && samePlan(plan, m_openedPlan) && m_grid.rows() == m_openedRows
        && m_grid.cols() == m_openedCols) {
        // Seated in order only because the stored plan could not be read: that plan stays.
        qWarning() << "****the seat plan of class" << classID << "was not read and not changed: the stored one stays";
        // Nothing is written and memory keeps its size.
        return false;
    }
    keepPlan(classID, m_grid.rows(), m_grid.cols(), plan);
    // Memory follows the saved size, so the next initSign tries this plan first.
    mem->currentClass.row = m_grid.rows();
    mem->currentClass.col = m_grid.cols();
    if (mem->classMap.contains(classID)) {
        mem->classMap[classID].row = m_grid.rows();
        mem->classMap[classID].col = m_grid.cols();
    }
    return true;
}

void ZUStuSignSer::keepPlan(int classID, int rows, int cols, const QMap<QString, SeatPos>& seats)
{
    const ClassRecordRow& lesson = TAVMemInfo::getInstance()->currentRecord;
    TavWriteBehind::getInstance()->hand(
        TavSeatPlanWrite::make(classID, rows, cols, seats, lesson.localRecordID, lesson.UUID));
    // Kept for this opening of the file, so initSign uses it even while its write still waits.
    m_keptPlans.insert(classID, seats);
}
