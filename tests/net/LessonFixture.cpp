/*
 * Builds a whole stored lesson in the database for the network tests and counts the rows left
 * behind. makeLesson writes a class record, then the sign-in rounds, the interactions with one
 * result per student, and the quizzes with each student's answers and answer history, all on one
 * connection that it closes at the end. A Clock gives the sign-in, interaction and quiz rows their
 * times: either the fixed kTime, or a moment offset from the lesson's start plus jitter drawn from
 * a fixed seed. rows and tableRows count what is stored, so tests can compare counts taken before
 * and after an upload.
 */
#include "LessonFixture.h"

#include "DbTestSupport.h"
#include "TAVDatabase.h"
#include "TAV_ClassRecord.h"
#include "TAV_ExamInfo.h"
#include "TAV_ExamStuAnswer.h"
#include "TAV_ExamStuAnswer_Pro.h"
#include "TAV_ExamStuInfo.h"
#include "TAV_InteractInfo.h"
#include "TAV_SignInfo.h"
#include "TAV_SignStuInfo.h"
#include "TAV_StuResult.h"

#include <QDateTime>
#include <QMap>
#include <QRandomGenerator>

namespace LessonFixture {

// Zero-padded to at least two digits after the fixed prefix: i = 0 gives the suffix 01 and i = 11
// gives 12. From i = 99 on, the suffix grows to three digits.
static QString studentID(int i)
{
    return QStringLiteral("20240801%1").arg(i + 1, 2, 10, QLatin1Char('0'));
}

namespace {

// Times of the rows: kTime throughout, or spread as a lesson from its start (seconds after it).
class Clock
{
public:
    // An invalid start, such as a default QDateTime, makes every time the constant kTime.
    explicit Clock(const QDateTime& start)
        : m_start(start)
    {
    }
    // With a valid start of 08:00:00, at(330) gives the time 08:05:30 on the same day.
    QString at(int seconds) const
    {
        return m_start.isValid() ? m_start.addSecs(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : kTime;
    }
    // A keypad presses within the given number of seconds; always the same presses for the same lesson.
    int within(int seconds) { return int(m_random.bounded(quint32(seconds))); }

private:
    // Only its validity and its value as the base of the offsets are used.
    QDateTime m_start;
    // Fixed seed: each makeLesson builds a new Clock, so the same shape draws the same sequence.
    // Adding or reordering a within() call shifts every later time.
    QRandomGenerator m_random { 20240901 };
};

// Each sign-in round s takes its times from [s*300, s*300+300) seconds.
const int kSignInSeconds = 300;
const int kInteractionSeconds = 60;
const int kQuizSeconds = 900;

} // namespace

// Later steps reuse lesson.recordID and record.stationSn, so the class record must be inserted
// first.
Lesson makeLesson(const Shape& shape, const QString& endName, const QDateTime& start)
{
    QSqlDatabase db = TAVDatabase::getInstance()->getDbCon();
    ClassRecordRow record;
    record.creator = QStringLiteral("teacher01");
    record.classID = 101;
    record.subjectID = 1;
    record.classStatus = true;
    record.stationSn = QStringLiteral("RF21X00001");
    Lesson lesson;
    lesson.recordID = TAV_ClassRecord::getInstance()->insertClassRecord(db, record);

    Clock clock(start);
    // Each round opens a sign-in, stores every student's time, then ends it.
    for (int s = 0; s < shape.signIns; ++s) {
        TAV_SignInfo::getInstance()->insertSignInfo(db, record.stationSn);
        QMap<QString, QString> signedIn;
        for (int i = 0; i < shape.students; ++i)
            signedIn.insert(studentID(i), clock.at(s * kSignInSeconds + clock.within(kSignInSeconds)));
        TAV_SignStuInfo::getInstance()->insertSignStuInfoList(db, signedIn);
        TAV_SignInfo::getInstance()->setEndTime(db);
    }
    // Interactions begin after the last sign-in round: with two rounds, the first starts at 600 s
    // and the next at 660 s.
    int second = shape.signIns * kSignInSeconds;
    for (int n = 0; n < shape.interactions; ++n, second += kInteractionSeconds) {
        InteractInfoRow row;
        row.localRecordID = lesson.recordID;
        row.startTime = row.createDate = clock.at(second);
        row.answer = QStringLiteral("A");
        row.stationSn = record.stationSn;
        // The row is passed by address, and its interactID is then used for the results.
        TAV_InteractInfo::getInstance()->insertInteractInfo(db, &row, {});
        for (int i = 0; i < shape.students; ++i) {
            // Answers fall 1 to 59 s after the round starts, never at its start and always before
            // the next round.
            const QString answered = clock.at(second + 1 + clock.within(kInteractionSeconds - 1));
            // Students cycle through A, B, C and D, so with the answer "A", students 0, 4, 8 and
            // so on answer right.
            const StuResultRow result { 0, row.interactID, studentID(i), answered, QString(QChar('A' + i % 4)), false };
            TAV_StuResult::getInstance()->insertStuResult(db, result);
        }
        // Closes the round before the next one is opened.
        TAV_InteractInfo::getInstance()->closeOpenInteractions(db, {});
    }
    for (int q = 0; q < shape.quizzes; ++q, second += kQuizSeconds) {
        // The quiz window is [second, second + 900]. examID is read after the insert for the
        // students' rows.
        ExamInfoRow exam {
            0, lesson.recordID, clock.at(second), clock.at(second + kQuizSeconds), QStringLiteral("P1001"), 0
        };
        TAV_ExamInfo::getInstance()->insertExamInfo(db, exam);
        for (int i = 0; i < shape.students; ++i) {
            const QString id = studentID(i);
            // 60 + i gives each student a different value.
            TAV_ExamStuInfo::getInstance()->insertExamStuInfo(db, { id, exam.examID, 60 + i });
            for (int item = 1; item <= shape.items; ++item) {
                // Each keypad goes through the paper at its own pace; its history entry came a little earlier.
                const int slot = kQuizSeconds / (shape.items + 1);
                const int answeredAt = second + (item - 1) * slot + clock.within(2 * slot);
                const QString answered = clock.at(answeredAt);
                ExamStuAnswerRow answer { 0, exam.examID, id,      "B", 1, item, QString::number(1000 + item),
                                          1, item,        answered };
                TAV_ExamStuAnswer::getInstance()->insertExamStuAnswer(db, answer);
                // The history entry is up to one slot earlier than the answer. qMax keeps the
                // bound of within() at least 1.
                const QString tried = clock.at(answeredAt - clock.within(qMax(1, slot)));
                TAV_ExamStuAnswer_Pro::getInstance()->insertExamStuAnswerPro(db, { 0, answer.id, 1, "B", tried });
            }
        }
    }
    // A null name leaves the lesson open. An empty but non-null name still ends it, and the end
    // time comes from the wall clock, not from Clock.
    if (!endName.isNull())
        TAV_ClassRecord::getInstance()->setEndTimeAndName(db, lesson.recordID, endName, QDateTime::currentDateTime());
    TAVDatabase::getInstance()->closeDbCon(db);
    return lesson;
}

// The argument is joined straight into the query, so it can carry a where clause, for example
// rows("TAV_InteractInfo where status = 1").
int rows(const QString& fromWhere)
{
    return DbTestSupport::committedValue("select count(*) from " + fromWhere).toInt();
}

// Counts the nine lesson tables in a fixed order. Callers compare whole vectors from different
// calls, so that order must not change.
QVector<int> tableRows()
{
    QVector<int> counts;
    for (const char* table : { "ClassRecord", "SignInfo", "SignStuInfo", "InteractInfo", "StuResult", "ExamInfo",
                               "ExamStuInfo", "ExamStuAnswer", "ExamStuAnswer_Pro" })
        counts.append(rows(QStringLiteral("TAV_") + table));
    return counts;
}

} // namespace LessonFixture
