#include "TavQuizWrite.h"

#include "TAV_ExamInfo.h"
#include "TavWriteData.h"

#include <QJsonArray>
#include <QSet>
#include <QtDebug>

namespace TavQuizWrite {

namespace {

// Every key press of an item is kept behind its answer.
const int kMaxHistory = 100000;
// The longest quiz the set-up allows: a student used no more than that before the quiz's start (the questions
// before the last, in a quiz taken question by question), and no more than the quiz after it.
const int kMaxQuizSeconds = 7200;

QJsonObject answerData(const QuizRows::Answer& answer)
{
    QJsonArray history;
    for (const ExamStuAnswerProRow& entry : answer.history)
        history.append(QJsonObject { { QStringLiteral("answer"), entry.answer },
                                     { QStringLiteral("answerTime"), entry.answerTime } });
    const ExamStuAnswerRow& row = answer.row;
    return { { QStringLiteral("answer"), row.answer },
             { QStringLiteral("answerTime"), row.answerTime },
             { QStringLiteral("subQuestionID"), row.subQuestionID },
             { QStringLiteral("sn"), row.sn },
             { QStringLiteral("questionID"), row.questionID },
             { QStringLiteral("structID"), row.structID },
             { QStringLiteral("mcsn"), row.mcsn },
             { QStringLiteral("history"), history } };
}

// Each time of an answer and its history no later than the quiz's end.
QuizRows::Answer readAnswer(TavWriteData& data, const QString& end)
{
    QuizRows::Answer answer;
    ExamStuAnswerRow& row = answer.row;
    row.answer = data.text("answer", TavWriteData::kMaxShortText);
    row.answerTime = data.time("answerTime", true);
    data.requireWithin(QStringLiteral("an answer"), row.answerTime, QString(), end);
    row.subQuestionID = data.number("subQuestionID", 0, TavWriteData::kMaxNumber);
    row.sn = data.number("sn", 0, TavWriteData::kMaxNumber);
    row.questionID = data.text("questionID", TavWriteData::kMaxIdLength);
    row.structID = data.number("structID", 0, TavWriteData::kMaxNumber);
    row.mcsn = data.number("mcsn", 0, TavWriteData::kMaxNumber);
    const QJsonArray history = data.list("history", kMaxHistory);
    for (int i = 0; data.ok() && i < history.size(); ++i) {
        data.require(history.at(i).isObject(), QStringLiteral("history: not a list of answers"));
        TavWriteData entry(history.at(i).toObject());
        answer.history.append(
            { 0, 0, i + 1, entry.text("answer", TavWriteData::kMaxShortText), entry.time("answerTime", true) });
        entry.requireWithin(QStringLiteral("an answer"), answer.history.constLast().answerTime, QString(), end);
        data.require(entry.ok(), QStringLiteral("history: ") + entry.problem());
    }
    return answer;
}

// usedUpTo: the most seconds a student can have used.
QuizRows::Student readStudent(TavWriteData& data, const QString& end, qint64 usedUpTo)
{
    QuizRows::Student student;
    student.row.dovaneID = data.id("dovaneID");
    student.row.useTime = data.number("useTime", 0, TavWriteData::kMaxSeconds);
    data.require(student.row.useTime <= usedUpTo, QStringLiteral("useTime: more than the quiz had"));
    const QJsonArray answers = data.list("answers", TavWriteData::kMaxItems);
    for (int a = 0; data.ok() && a < answers.size(); ++a) {
        data.require(answers.at(a).isObject(), QStringLiteral("answers: not a list of answers"));
        TavWriteData answer(answers.at(a).toObject());
        student.answers.append(readAnswer(answer, end));
        data.require(answer.ok(), QStringLiteral("answers: ") + answer.problem());
    }
    return student;
}

// The rows of the write, within the bounds of a quiz; false, with problem saying why, when they do not fit.
bool read(const TavWrite& write, QuizRows* rows, QString* problem)
{
    TavWriteData data(write.data);
    rows->quiz.localRecordID = write.localRecordID;
    rows->quiz.startTime = data.time("startTime");
    rows->quiz.endTime = data.time("endTime");
    data.requireOrder(rows->quiz.startTime, rows->quiz.endTime);
    rows->quiz.paperID = data.text("paperID", TavWriteData::kMaxIdLength);
    // Its screen open for a day at most, as a student's time is.
    const qint64 span = TavWriteData::secondsOf(rows->quiz.endTime) - TavWriteData::secondsOf(rows->quiz.startTime);
    data.require(!data.ok() || span <= TavWriteData::kMaxSeconds, QStringLiteral("a quiz longer than a day"));
    const qint64 usedUpTo = qMax<qint64>(0, span) + kMaxQuizSeconds + TavWriteData::kClockBackSeconds;
    const QJsonArray students = data.list("students", TavWriteData::kMaxStudents);
    // A student has one row of his time in a quiz: a second would fail at every try.
    QSet<QString> seen;
    for (int s = 0; data.ok() && s < students.size(); ++s) {
        data.require(students.at(s).isObject(), QStringLiteral("students: not a list of students"));
        TavWriteData student(students.at(s).toObject());
        rows->students.append(readStudent(student, rows->quiz.endTime, usedUpTo));
        data.require(student.ok(), QStringLiteral("students: ") + student.problem());
        const QString id = rows->students.constLast().row.dovaneID;
        data.require(!seen.contains(id), QStringLiteral("students: ") + id.left(64) + QStringLiteral(" twice"));
        seen.insert(id);
    }
    return data.fits(problem);
}

bool check(const TavWrite& write, QString* problem)
{
    QuizRows rows;
    return read(write, &rows, problem);
}

TavWriteOutcome apply(QSqlDatabase db, const TavWrite& write)
{
    QuizRows rows;
    if (!read(write, &rows, nullptr))
        return TavWriteOutcome::Malformed;
    // Its rows go in together: the quiz's row in the file means all of them are.
    const int same = write.maybeWritten ? TAV_ExamInfo::getInstance()->selectSame(db, rows.quiz) : 0;
    if (same < 0)
        return TavWriteOutcome::Failed;
    if (same > 0) {
        qDebug() << "the quiz of lesson" << write.localRecordID << "started" << rows.quiz.startTime
                 << "is in the file already as quiz" << same;
        return TavWriteOutcome::Written;
    }
    return rows.write(db) ? TavWriteOutcome::Written : TavWriteOutcome::Failed;
}

} // namespace

const TavWriteKind kind = { TavWrite::Quiz, "quiz", false, false, false, 4 * 1024 * 1024, check, apply };

TavWrite make(const QuizRows& rows, const QString& lessonUUID)
{
    QJsonArray students;
    for (const QuizRows::Student& student : rows.students) {
        QJsonArray answers;
        for (const QuizRows::Answer& answer : student.answers)
            answers.append(answerData(answer));
        students.append(QJsonObject { { QStringLiteral("dovaneID"), student.row.dovaneID },
                                      { QStringLiteral("useTime"), student.row.useTime },
                                      { QStringLiteral("answers"), answers } });
    }
    TavWrite write = TavWrite::tied(TavWrite::Quiz, rows.quiz.localRecordID, lessonUUID);
    write.data = { { QStringLiteral("startTime"), rows.quiz.startTime },
                   { QStringLiteral("endTime"), rows.quiz.endTime },
                   { QStringLiteral("paperID"), rows.quiz.paperID },
                   { QStringLiteral("students"), students } };
    return write;
}

} // namespace TavQuizWrite
