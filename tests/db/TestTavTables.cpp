/*
 * Checks every table class against a fresh database for each test: init recreates the file, resets
 * the shared teacher state and takes a connection, and cleanup closes it again. The helpers at the
 * top write rows through the same singletons the program uses. pendingRows reads a lesson back
 * with the upload's selects and turns each row into '|'-joined text, so a whole lesson compares as
 * one string list. Besides rows, the tests check what the table calls leave in TAVMemInfo: the
 * current class, the student and keypad maps, the current record and the current interaction.
 */
#include "DbTestSupport.h"
#include "TAVDatabase.h"
#include "TAVMemInfo.h"
#include "TAV_CSTeacherInfo.h"
#include "TAV_ClassInfo.h"
#include "TAV_ClassRecord.h"
#include "TAV_ExamInfo.h"
#include "TAV_ExamStuAnswer.h"
#include "TAV_ExamStuAnswer_Pro.h"
#include "TAV_ExamStuInfo.h"
#include "TAV_InteractInfo.h"
#include "TAV_SignInfo.h"
#include "TAV_SignStuInfo.h"
#include "TAV_StuResult.h"
#include "TAV_StuSortInfo.h"
#include "TAV_StudentInfo.h"
#include "TAV_SubjectInfo.h"
#include "TAV_TeacherInfo.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QtTest>

using namespace DbTestSupport;

namespace {
// One fixed time text, so expected strings can be built by concatenation and compared as text.
const QString kTime("2024-05-06 07:08:09");

// Joins each value's toString with '|': bools come out as "true"/"false" and empty values as
// nothing, so "Class 1||6|8" means an empty second field.
QString cols(const QVariantList& values)
{
    QStringList texts;
    for (const QVariant& v : values)
        texts << v.toString();
    return texts.join('|');
}

// Returns the first column of the first row, or an invalid QVariant when the query fails or finds
// no row, so a failed query reads as empty text and only isNull tells it from SQL NULL.
QVariant value(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// Writes an open lesson record under the given creator with class 3, subject 4 and station "R1",
// the values that reappear at the head of the expected upload text; returns its local record id.
int openLesson(QSqlDatabase db, const QString& creator)
{
    const ClassRecordRow row { 0, "", "", creator, 3, 4, "", "", false, true, "R1", "", false, "" };
    return TAV_ClassRecord::getInstance()->insertClassRecord(db, row);
}

// The id starts as -1 and insertInteractInfo writes the new id back into row, which is why the row
// is returned; a failed insert leaves -1 there. The empty list is the held rounds.
InteractInfoRow interaction(QSqlDatabase db, int record, const QString& answer)
{
    InteractInfoRow row { -1, record, 0, kTime, "", answer, false, kTime, "R1" };
    TAV_InteractInfo::getInstance()->insertInteractInfo(db, &row, {});
    return row;
}

// The fixed fields "AB", 3, 2, "q-17", 1, 4 come back, in that order, in the expected answer text
// of lessonGoesThroughTheUpload.
int writeAnswer(QSqlDatabase db, int examID, const QString& student, const QString& time = kTime)
{
    ExamStuAnswerRow row { 0, examID, student, "AB", 3, 2, "q-17", 1, 4, time };
    return TAV_ExamStuAnswer::getInstance()->insertExamStuAnswer(db, row);
}

// One history row of an answer: its answer id, its sequence number, the answer text and its time;
// the leading 0 is the row id.
bool writeHistory(QSqlDatabase db, int answerID, int sequence, const QString& answer, const QString& time)
{
    return TAV_ExamStuAnswer_Pro::getInstance()->insertExamStuAnswerPro(db, { 0, answerID, sequence, answer, time });
}

// Keeps the row id and the answer id in the text, so two lists compare equal only when they hold
// the very same rows, not just the same answers.
QStringList describe(const QList<ExamStuAnswerProRow>& rows)
{
    QStringList lines;
    for (const ExamStuAnswerProRow& r : rows)
        lines << cols({ r.id, r.answerID, r.sequence, r.answer, r.answerTime });
    return lines;
}

// One row in every table the upload sends; each lesson's texts carry its tag.
struct Lesson
{
    // Local ids of the lesson's record, its interaction, its sign-in and its quiz; the child
    // tables are reached through these.
    int record, interact, sign, exam;
};

// Each row is written after the parent it refers to: the interaction needs the record, the student
// result needs the interaction, and the answer's history needs the answer id that writeAnswer
// returns.
Lesson writeLesson(QSqlDatabase db, const QString& tag)
{
    Lesson l;
    l.record = openLesson(db, tag);
    l.interact = interaction(db, l.record, tag).interactID;
    TAV_StuResult::getInstance()->insertStuResult(db, { 0, l.interact, "s1", kTime, tag, false });
    // insertSignStuInfoList below gets no sign id; pendingRows finds its row under l.sign, so it
    // goes to this sign-in even though setEndTime has just ended it.
    l.sign = TAV_SignInfo::getInstance()->insertSignInfo(db, "R1");
    TAV_SignInfo::getInstance()->setEndTime(db);
    TAV_SignStuInfo::getInstance()->insertSignStuInfoList(db, { { "s1", kTime } });
    ExamInfoRow quiz { 0, l.record, kTime, kTime, tag, 0 };
    l.exam = TAV_ExamInfo::getInstance()->insertExamInfo(db, quiz);
    TAV_ExamStuInfo::getInstance()->insertExamStuInfo(db, { "s1", l.exam, 60 });
    writeHistory(db, writeAnswer(db, l.exam, "s1"), 1, tag, kTime);
    return l;
}

// What the upload would send of the lesson, table by table, in the upload's own selects.
QStringList pendingRows(QSqlDatabase db, const Lesson& l)
{
    QStringList rows;
    ClassRecordRow r;
    // selectByRecord returns 0 on success. An uploaded record (status true) gives no line, so the
    // list empties once everything is marked.
    if (TAV_ClassRecord::getInstance()->selectByRecord(db, l.record, &r) == 0 && !r.status)
        rows << cols({ r.creator, r.classID, r.subjectID, r.classStatus, r.stationSn, r.UUID.size(), r.endTime });
    for (const InteractInfoRow& i : TAV_InteractInfo::getInstance()->selectNotUploaded(db, l.record))
        rows << cols({ i.answerType, i.startTime, i.endTime.isEmpty(), i.answer, i.createDate, i.stationSn });
    for (const StuResultRow& s : TAV_StuResult::getInstance()->selectNotUploaded(db, l.interact))
        rows << cols({ s.interactID == l.interact, s.dovaneID, s.createDate, s.result });
    // A signID of -1 means no finished, unsent sign-in is offered for this lesson.
    const SignInfoRow sign = TAV_SignInfo::getInstance()->selectLastFinished(db, l.record);
    if (sign.signID != -1)
        rows << cols({ sign.signID == l.sign, sign.localRecordID == l.record, sign.stationSn, sign.endTime.isEmpty() });
    for (const SignStuInfoRow& s : TAV_SignStuInfo::getInstance()->selectNotUploaded(db, l.sign))
        rows << cols({ s.signID == l.sign, s.dovaneID, s.createDate });
    for (const ExamInfoRow& e : TAV_ExamInfo::getInstance()->selectNotUploaded(db, l.record))
        rows << cols({ e.examID == l.exam, e.startTime, e.endTime, e.paperID });
    for (const ExamStuInfoRow& e : TAV_ExamStuInfo::getInstance()->selectNotUploaded(db, l.exam))
        rows << cols({ e.examID == l.exam, e.dovaneID, e.useTime });
    for (const ExamStuAnswerRow& a : TAV_ExamStuAnswer::getInstance()->selectNotUploaded(db, l.exam))
        rows << cols({ a.examID == l.exam, a.dovaneID, a.answer, a.subQuestionID, a.sn, a.questionID, a.structID,
                       a.mcsn, a.answerTime });
    // The map goes from an answer id to that answer's history rows; both loops flatten them in key
    // order, then in list order.
    for (const auto& history : TAV_ExamStuAnswer_Pro::getInstance()->selectNotUploadedByExam(db, l.exam)) {
        for (const ExamStuAnswerProRow& h : history)
            rows << cols({ h.sequence, h.answer, h.answerTime });
    }
    return rows;
}

// The nine tables one lesson fills. They are counted after marking and after deleting to show that
// only lesson a's rows were touched.
const QStringList kUploadTables { "TAV_ClassRecord", "TAV_InteractInfo",  "TAV_StuResult",
                                  "TAV_SignInfo",    "TAV_SignStuInfo",   "TAV_ExamInfo",
                                  "TAV_ExamStuInfo", "TAV_ExamStuAnswer", "TAV_ExamStuAnswer_Pro" };
} // namespace

// Every table class: the roster and what it puts into the teacher state, then what a lesson writes and what the
// upload reads, marks and deletes.
class TestTavTables : public QObject
{
    Q_OBJECT
    QSqlDatabase m_db;
    // Shared singleton; references taken from it, such as current below, show every later change
    // the table calls make.
    TAVMemInfo* mem = TAVMemInfo::getInstance();

private slots:
    void init()
    {
        QVERIFY(freshDatabase());
        resetTeacherState();
        // The singleton lives on between tests, so a sign-in left running by an earlier test would
        // otherwise stay current.
        TAV_SignInfo::getInstance()->currentSignID = -1;
        m_db = TAVDatabase::getInstance()->getDbCon();
    }

    void cleanup()
    {
        TAVDatabase::getInstance()->closeDbCon(m_db);
        // Drops this object's handle after the connection has been handed back.
        m_db = QSqlDatabase();
    }

    void classesFollowIntoTeacherState()
    {
        TAV_ClassInfo* classes = TAV_ClassInfo::getInstance();
        classes->saveClasses(m_db, { { 11, 2, 7, 1, "Old name", "S1" } });
        // Per the expected text below, this grid reads back as row 6 and col 8. The second save
        // replaces the name and the empty stationSn, but the grid stays.
        classes->setColRow(m_db, 6, 8, 11);
        // A known class is updated and keeps its grid; a new one is inserted.
        classes->saveClasses(m_db, { { 11, 2, 7, 1, "Class 1", "" }, { 12, 2, 7, 2, "Class 2", "" } });
        QCOMPARE(classes->selectClassName(m_db, 12), QString("Class 2"));
        classes->loadByClass(m_db, 11);
        // A reference, so it also shows the stationSn set by setStationSn further down.
        const ClassInfoRow& current = mem->currentClass;
        QCOMPARE(cols({ current.className, current.stationSn, current.row, current.col }), QString("Class 1||6|8"));

        // Filled by hand so the next call can be seen to change only the matching entry: 11 gets
        // "R-2024" and 12 keeps "other".
        mem->classMap = { { 11, mem->currentClass }, { 12, { 12, 0, 0, 0, "Class 2", "other" } } };
        classes->setStationSn(m_db, 11, "R-2024");
        QCOMPARE(cols({ current.stationSn, mem->classMap.value(11).stationSn, mem->classMap.value(12).stationSn }),
                 QString("R-2024|R-2024|other"));
        classes->deleteByClass(m_db, 12);
        QCOMPARE(classes->selectClassName(m_db, 12), QString());
        classes->loadByClass(m_db, 11);
        QCOMPARE(mem->currentClass.stationSn, QString("R-2024"));

        // A teacher's classes: each linked one once, nothing left from before.
        classes->saveClasses(m_db, { { 21, 2, 7, 1, "A", "S9" }, { 22, 2, 7, 2, "B", "" } });
        TAV_CSTeacherInfo::getInstance()->insertCSTeacherInfoList(
            m_db, { { "t1", 21, 1 }, { "t1", 21, 2 }, { "t1", 22, 1 }, { "t2", 23, 1 } });
        // A stale entry; loadByUser must replace the map, not add to it.
        mem->classMap.insert(99, ClassInfoRow());
        classes->loadByUser(m_db, "t1");
        // Class 21 is linked to two subjects but appears once; t2's class 23 stays out.
        QCOMPARE(mem->classMap.keys(), QList<int>({ 21, 22 }));
        QCOMPARE(mem->classMap.value(21).className + mem->classMap.value(21).stationSn, QString("AS9"));
        // A link to a class without a row still gives an entry, with its id only.
        classes->loadByUser(m_db, "t2");
        QCOMPARE(mem->classMap.keys(), QList<int>({ 23 }));
    }

    void studentsAndTheirKeypads()
    {
        TAV_StudentInfo* students = TAV_StudentInfo::getInstance();
        // The apostrophe in "O'Neil" checks that text containing a quote is stored and read back
        // intact.
        students->insertStudentInfoList(m_db,
                                        { { "s2", 41, "Bo", "102", "R0" },
                                          { "s1", 41, "O'Neil", "", "" },
                                          { "s3", 41, "Cy", "102", "" },
                                          { "s3", 42, "Cy", "104", "" } });
        // A stale keypad entry that loadByClass must drop when it rebuilds the map.
        mem->snMap.insert("999", "gone");
        students->loadByClass(m_db, 41);
        // Three students of class 41, with s2 listed first; s3's row in class 42 is not counted.
        QCOMPARE(
            cols({ mem->studentList.size(), mem->studentList.value(0).dovaneID, mem->studentMap.value("s1").name }),
            QString("3|s2|O'Neil"));
        // No keypad: known as a student, unreachable by keypad. A keypad held twice goes to the later row.
        QCOMPARE(mem->snMap, (QMap<QString, QString> { { "102", "s3" } }));

        // A keypad moves: taken from whoever holds it, then bound to the student in every class.
        QCOMPARE(students->selectByClassAndSn(m_db, 41, "102").dovaneID, QString("s2"));
        // clearSn takes keypad "102" from whoever holds it. setSn and setStationSn then change
        // every row of s3, as the flattened table shows for classes 41 and 42.
        students->clearSn(m_db, "102");
        students->setSn(m_db, "s3", "7");
        students->setStationSn(m_db, "s3", "R3");
        QCOMPARE(value(m_db,
                       "select group_concat(dovaneID || '|' || classID || '|' || sn || '|' || stationSn, ',') from "
                       "(select * from TAV_StudentInfo order by dovaneID, classID)")
                     .toString(),
                 QString("s1|41||,s2|41||,s3|41|7|R3,s3|42|7|R3"));
        QCOMPARE(students->selectByClassAndSn(m_db, 41, "7").name, QString("Cy"));

        students->deleteByClass(m_db, 42);
        QCOMPARE(students->selectByClassAndSn(m_db, 42, "7").dovaneID, QString());
        // Only the class id of the given rows is used here; the other fields are zero or empty.
        students->deleteByClasses(m_db, { { 41, 0, 0, 0, "", "" } });
        students->loadByClass(m_db, 41);
        QVERIFY(mem->studentList.isEmpty() && mem->studentMap.isEmpty() && mem->snMap.isEmpty());
    }

    void teachersSubjectsAndLinks()
    {
        TAV_TeacherInfo* teachers = TAV_TeacherInfo::getInstance();
        // A quote inside the user id checks that the key is used safely in the statements.
        teachers->saveTeacher(m_db, { "t'one", "p1", "First", "1", "a@b", "", "" });
        teachers->setLoginDate(m_db, "t'one", QDateTime(QDate(2024, 3, 1), QTime(8, 5, 9)));
        // Saving a known teacher again updates the row and keeps its login date.
        teachers->saveTeacher(m_db, { "t'one", "md5a", "O'Hara", "13800000000", "c@d", "av", "" });
        // A size of 1 shows the second save updated the row instead of adding one; the saved
        // teacher also becomes mem->currentTeacher.
        QCOMPARE(cols({ teachers->selectAll(m_db).size(), mem->currentTeacher.name }), QString("1|O'Hara"));
        // The update took the new password; offline login itself is covered by the login dialog tests.
        QVERIFY(teachers->offlineLogin(m_db, "13800000000", "md5a") && !teachers->offlineLogin(m_db, "t'one", "p1"));
        // The login date set before the update is still there, stored as "yyyy-MM-dd hh:mm:ss"
        // text.
        QCOMPARE(teachers->selectAll(m_db).first().loginDate, QString("2024-03-01 08:05:09"));

        teachers->deleteByUser(m_db, "t'one");
        QVERIFY(teachers->selectAll(m_db).isEmpty());

        TAV_SubjectInfo* subjects = TAV_SubjectInfo::getInstance();
        TAV_CSTeacherInfo* links = TAV_CSTeacherInfo::getInstance();
        subjects->saveSubjects(m_db, { { 1, "Maths" }, { 2, "Music" } });
        // Subject 2 is renamed and subject 3 added; subject 1 keeps its row.
        subjects->saveSubjects(m_db, { { 2, "Art" }, { 3, "Physics" } });
        QCOMPARE(subjects->selectSubjectName(m_db, 2), QString("Art"));
        links->insertCSTeacherInfoList(m_db, { { "t", 5, 3 }, { "t", 5, 4 }, { "u", 6, 1 } });
        // Teacher "t" teaches subjects 3 and 4 in class 5. Subject 4 has no row but still comes
        // back, with its id, and the call fills mem->subjectList with the same two entries.
        const QVector<SubjectInfoRow> taught = subjects->selectByUserAndClass(m_db, "t", 5);
        QCOMPARE(
            cols({ taught.size(), taught.value(0).subjectName, taught.value(1).subjectID, mem->subjectList.size() }),
            QString("2|Physics|4|2"));
        subjects->deleteBySubject(m_db, 3);
        QCOMPARE(subjects->selectSubjectName(m_db, 3), QString());

        QVERIFY(links->existsByClass(m_db, 5));
        links->deleteByUser(m_db, "t");
        // Deleting t's links removes class 5's links; u's link to subject 1 stays.
        QVERIFY(!links->existsByClass(m_db, 5) && links->existsBySubject(m_db, 1));
        QCOMPARE(links->selectByUser(m_db, "u").size(), 1);
    }

    void seatsOfClassMembersOnly()
    {
        TAV_StuSortInfo* seats = TAV_StuSortInfo::getInstance();
        TAV_StudentInfo::getInstance()->insertStudentInfoList(
            m_db, { { "a", 9, "A", "", "" }, { "b", 9, "B", "", "" }, { "z", 8, "Z", "", "" } });
        QVERIFY(seats->saveSeats(m_db, { { "z", { 0, 0 } } }, 8));
        // "gone" is not a student of class 9: it is left out, and the save still succeeds.
        QVERIFY(seats->saveSeats(m_db, { { "a", { 1, 2 } }, { "b", { 3, 0 } }, { "gone", { 0, 1 } } }, 9));
        const QMap<QString, SeatPos> plan = seats->selectByClass(m_db, 9);
        QCOMPARE(plan.keys(), QStringList({ "a", "b" }));
        QCOMPARE(cols({ plan.value("a").row, plan.value("a").col }), QString("1|2"));
        // The student id is the key of the whole table: a seat under another class is refused.
        QVERIFY(!seats->saveSeats(m_db, { { "z", { 1, 1 } } }, 9));
        // An empty plan succeeds and clears every seat of class 9.
        QVERIFY(seats->saveSeats(m_db, {}, 9));
        QVERIFY(seats->selectByClass(m_db, 9).isEmpty());
        seats->deleteByClass(m_db, 8);
        QVERIFY(seats->selectByClass(m_db, 8).isEmpty());
    }

    void lessonGoesThroughTheUpload()
    {
        const Lesson a = writeLesson(m_db, "A");
        const Lesson b = writeLesson(m_db, "B");
        // A new interaction becomes the current one and closes the open one.
        QCOMPARE(mem->currentInteractID, b.interact);
        // One line per table, in pendingRows' order. "false" in the interaction line shows lesson
        // a's round already has an end time, set when b's round opened; the sign-in is finished
        // and the record has no end time yet.
        QCOMPARE(
            pendingRows(m_db, a),
            QStringList({ "A|3|4|true|R1|38|", "0|" + kTime + "|false|A|" + kTime + "|R1", "true|s1|" + kTime + "|A",
                          "true|true|R1|false", "true|s1|" + kTime, "true|" + kTime + "|" + kTime + "|A", "true|s1|60",
                          "true|s1|AB|3|2|q-17|1|4|" + kTime, "1|A|" + kTime }));

        // Marked in the upload's order: the answers before their histories.
        TAV_ClassRecord::getInstance()->setUploaded(m_db, a.record);
        TAV_InteractInfo::getInstance()->setUploaded(m_db, a.interact);
        for (const StuResultRow& s : TAV_StuResult::getInstance()->selectNotUploaded(m_db, a.interact))
            TAV_StuResult::getInstance()->setUploaded(m_db, s.stuResultID);
        TAV_SignInfo::getInstance()->setUploaded(m_db, a.sign);
        TAV_SignStuInfo::getInstance()->setUploaded(m_db, a.sign);
        TAV_ExamInfo::getInstance()->setUploaded(m_db, a.exam);
        TAV_ExamStuInfo::getInstance()->setUploaded(m_db, a.exam);
        TAV_ExamStuAnswer::getInstance()->setUploaded(m_db, a.exam);
        TAV_ExamStuAnswer_Pro::getInstance()->setUploadedByExam(m_db, a.exam);
        QVERIFY(pendingRows(m_db, a).isEmpty());
        // Each table holds two rows, and only b's still has status 0.
        for (const QString& table : kUploadTables)
            QCOMPARE(value(m_db, "select count(*) || '|' || sum(status = 0) from " + table).toString(), QString("2|1"));

        // The history rows carry only an answer id, so the exam's histories go before the answers
        // they hang from, and every child before its parent.
        TAV_ExamStuAnswer_Pro::getInstance()->deleteByExam(m_db, a.exam);
        TAV_ExamStuAnswer::getInstance()->deleteByExam(m_db, a.exam);
        TAV_ExamStuInfo::getInstance()->deleteByExam(m_db, a.exam);
        TAV_ExamInfo::getInstance()->deleteByExam(m_db, a.exam);
        TAV_SignStuInfo::getInstance()->deleteBySign(m_db, a.sign);
        TAV_SignInfo::getInstance()->deleteByRecord(m_db, a.record);
        TAV_StuResult::getInstance()->deleteByInteract(m_db, a.interact);
        TAV_InteractInfo::getInstance()->deleteByInteract(m_db, a.interact);
        TAV_ClassRecord::getInstance()->deleteByRecord(m_db, a.record);
        for (const QString& table : kUploadTables)
            QCOMPARE(value(m_db, "select count(*) from " + table).toInt(), 1);
        // All nine of lesson b's rows are still offered.
        QCOMPARE(pendingRows(m_db, b).size(), 9);
    }

    void lessonRecordFollowsIntoTeacherState()
    {
        TAV_ClassRecord* records = TAV_ClassRecord::getInstance();
        const ClassRecordRow& current = mem->currentRecord;
        ClassRecordRow row;
        // Returns -1 while no lesson record is open.
        QCOMPARE(records->loadOpenRecord(m_db, &row), -1);
        const int left = openLesson(m_db, "left open");
        const int id = openLesson(m_db, "new");
        // Opening a lesson makes it mem->currentRecord, so the second one replaces the first
        // there.
        QCOMPARE(cols({ current.localRecordID == id, current.creator }), QString("true|new"));

        records->setEndTimeAndName(m_db, id, "Maths-7(1)-O'Brien", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        // Ending the current lesson clears the current record to -1.
        QCOMPARE(current.localRecordID, -1);
        QCOMPARE(records->selectByRecord(m_db, id, &row), 0);
        QCOMPARE(row.recordName + "|" + row.endTime, QString("Maths-7(1)-O'Brien|2024-01-02 03:04:05"));
        // After a crash the newest lesson still open becomes current again.
        QCOMPARE(records->loadOpenRecord(m_db, &row), left);
        QCOMPARE(current.creator, QString("left open"));
        // The upload starts from the oldest lesson, whatever its state.
        records->setUploaded(m_db, left);
        QCOMPARE(records->selectFirst(m_db, &row), 0);
        // The oldest lesson comes first even though it is already uploaded (status true).
        QVERIFY(row.localRecordID == left && row.status);
    }

    void pendingAnswerWaitsForUpload_data()
    {
        // "offered" tells whether selectNotUploaded returns the round before its pending answers
        // are cleared; only "-1" holds it back.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no right answer yet") << "-1" << false;
        QTest::newRow("marked by the teacher") << "A" << true;
        QTest::newRow("random pick (null text)") << QString() << true;
        QTest::newRow("chance passed (empty)") << "" << true;
    }

    void pendingAnswerWaitsForUpload()
    {
        QFETCH(QString, answer);
        QFETCH(bool, offered);
        TAV_InteractInfo* interactions = TAV_InteractInfo::getInstance();
        // A pending round of another lesson, which clearPendingAnswers(8) must leave alone.
        interaction(m_db, 9, "-1");
        interaction(m_db, 8, answer);
        QCOMPARE(interactions->selectNotUploaded(m_db, 8).size(), offered ? 1 : 0);

        // When the lesson ends, its answers still pending go as empty text; other lessons keep theirs.
        interactions->clearPendingAnswers(m_db, 8);
        const QList<InteractInfoRow> pending = interactions->selectNotUploaded(m_db, 8);
        QCOMPARE(cols({ pending.size(), pending.value(0).answer }), "1|" + (offered ? answer : QString()));
        // No row holds SQL NULL afterwards, so the null-text case also reads back as empty text.
        QCOMPARE(value(m_db, "select count(*) from TAV_InteractInfo where answer is null").toInt(), 0);
        QCOMPARE(interactions->selectByRecord(m_db, 9).first().answer, QString("-1"));
    }

    void resultIsKeptOnlyInAnOpenInteraction_data()
    {
        QTest::addColumn<QString>("interaction"); // when the student's second answer is written
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("stored");
        QTest::newRow("running") << "open" << int(TAV_StuResult::Kept) << "D01:B D02:C";
        QTest::newRow("ended") << "ended" << int(TAV_StuResult::Ended) << "D01:A";
        QTest::newRow("deleted") << "gone" << int(TAV_StuResult::Ended) << "";
    }

    void resultIsKeptOnlyInAnOpenInteraction()
    {
        QFETCH(QString, interaction);
        TAV_StuResult* results = TAV_StuResult::getInstance();
        const InteractInfoRow row = ::interaction(m_db, 8, "-1");
        // While the round is open, the first answer is kept.
        QCOMPARE(results->keepResult(m_db, { 0, row.interactID, "D01", kTime, "A", false }), TAV_StuResult::Kept);
        if (interaction == "ended")
            TAV_InteractInfo::getInstance()->closeOpenInteractions(m_db, {});
        if (interaction == "gone") {
            QVERIFY(results->deleteByInteract(m_db, row.interactID));
            QVERIFY(TAV_InteractInfo::getInstance()->deleteByInteract(m_db, row.interactID));
        }
        // Over the first answer, never beside it.
        QFETCH(int, outcome);
        // A second answer for the same student replaces the first: while the round runs, D01 ends
        // up with B and never has two rows.
        QCOMPARE(int(results->keepResult(m_db, { 0, row.interactID, "D01", kTime, "B", false })), outcome);
        QCOMPARE(int(results->keepResult(m_db, { 0, row.interactID, "D02", kTime, "C", false })), outcome);
        QFETCH(QString, stored);
        // coalesce turns "no rows" into empty text, the case where the round was deleted.
        QCOMPARE(value(m_db,
                       QString("select coalesce(group_concat(r, ' '), '') from (select dovaneID || ':' || result as r "
                               "from TAV_StuResult where interactID = %1 order by dovaneID)")
                           .arg(row.interactID))
                     .toString(),
                 stored);
    }

    // A round kept whole has no id in the run that made it: its right answer finds it by its lesson, type and start.
    void roundIsFoundByItsStart()
    {
        TAV_InteractInfo* interactions = TAV_InteractInfo::getInstance();
        InteractInfoRow whole {
            -1, 8, 1, "2026-01-05 08:10:00", "2026-01-05 08:11:00", "-1", false, "2026-01-05 08:10:00", "R1"
        };
        // insertEnded returns the new id, or -1 when the insert fails.
        const int id = interactions->insertEnded(m_db, whole);
        QVERIFY(id != -1);
        interaction(m_db, 8, "-1"); // another round of the lesson
        int found = 0;
        // The return value tells whether the lookup ran. A miss still returns true, with found set
        // to -1, as the loop below checks for each field changed.
        QVERIFY(interactions->findStarted(m_db, whole, &found));
        QCOMPARE(found, id);
        InteractInfoRow otherLesson = whole;
        otherLesson.localRecordID = 9;
        InteractInfoRow otherType = whole;
        otherType.answerType = 2;
        InteractInfoRow otherStart = whole;
        otherStart.startTime = "2026-01-05 08:10:01";
        for (const InteractInfoRow& other : { otherLesson, otherType, otherStart }) {
            QVERIFY(interactions->findStarted(m_db, other, &found));
            QCOMPARE(found, -1);
        }
    }

    void newestFinishedSignInIsOffered()
    {
        TAV_SignInfo* signs = TAV_SignInfo::getInstance();
        // insertSignInfo takes its lesson from the current record, so the sign-ins are found under
        // record 1.
        mem->currentRecord.localRecordID = 1;
        const int older = signs->insertSignInfo(m_db, "R1");
        // setEndTime gets no id: it ends the sign-in that is running.
        signs->setEndTime(m_db);
        const int newer = signs->insertSignInfo(m_db, "R1");
        // The newest sign-in is returned whether or not it has finished.
        QCOMPARE(signs->selectLastSignID(m_db, 1), newer);
        // A running sign-in has no end time and is not offered.
        QCOMPARE(signs->selectLastFinished(m_db, 1).signID, older);
        signs->setEndTime(m_db);
        QCOMPARE(signs->selectLastFinished(m_db, 1).signID, newer);
        // Once the newest one is sent, the older unsent one is not offered either.
        signs->setUploaded(m_db, newer);
        // With the newest one sent, nothing is offered, although the older one is still unsent;
        // both rows stay.
        QCOMPARE(signs->selectLastFinished(m_db, 1).signID, -1);
        QCOMPARE(signs->selectByRecord(m_db, 1).size(), 2);
    }

    void failedParentInsertRefusesItsChildren()
    {
        const int earlier = interaction(m_db, 1, "-1").interactID;
        // No sign-in is running, so the students are refused.
        QVERIFY(!TAV_SignStuInfo::getInstance()->insertSignStuInfoList(m_db, { { "s1", "t" } })); // none running
        // These parents are written before their tables are renamed; the inserts after the rename
        // fail.
        TAV_SignInfo::getInstance()->insertSignInfo(m_db, "R1");
        ExamInfoRow quiz { 0, 1, "", "", "p", 0 };
        TAV_ExamInfo::getInstance()->insertExamInfo(m_db, quiz);
        for (const char* table : { "TAV_InteractInfo", "TAV_SignInfo", "TAV_ExamInfo" })
            QVERIFY(QSqlQuery(m_db).exec(QString("alter table %1 rename to %1_gone").arg(table)));

        LogCapture log;
        const InteractInfoRow failed = interaction(m_db, 1, "-1");
        // A failed insert leaves the id at -1 and keeps the earlier round as the current one.
        QVERIFY(failed.interactID == -1 && mem->currentInteractID == earlier);
        QVERIFY(!TAV_StuResult::getInstance()->insertStuResult(m_db, { 0, failed.interactID, "s1", "", "A", false }));
        QCOMPARE(TAV_SignInfo::getInstance()->insertSignInfo(m_db, "R1"), -1);
        // Refused, even though the sign-in written before the rename was running.
        QVERIFY(!TAV_SignStuInfo::getInstance()->insertSignStuInfoList(m_db, { { "s1", "t" } }));
        // The failed insert also writes -1 into quiz.examID, which the children below then use.
        QVERIFY(TAV_ExamInfo::getInstance()->insertExamInfo(m_db, quiz) == -1 && quiz.examID == -1);
        QVERIFY(!TAV_ExamStuInfo::getInstance()->insertExamStuInfo(m_db, { "s1", quiz.examID, 10 }));
        ExamStuAnswerRow answer { 99, quiz.examID, "s1", "A", 0, 0, "", 0, 0, "" };
        // The given id 99 is overwritten with -1 when the insert fails.
        QVERIFY(TAV_ExamStuAnswer::getInstance()->insertExamStuAnswer(m_db, answer) == -1 && answer.id == -1);
        QVERIFY(!writeHistory(m_db, answer.id, 1, "A", ""));
        // No child row went in.
        for (const char* child :
             { "TAV_StuResult", "TAV_SignStuInfo", "TAV_ExamStuInfo", "TAV_ExamStuAnswer", "TAV_ExamStuAnswer_Pro" })
            QCOMPARE(value(m_db, QString("select count(*) from ") + child).toInt(), 0);
    }

    void answerTimeIsStoredAsPlainTime_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored"); // null: SQL NULL
        QTest::newRow("plain") << kTime << kTime;
        QTest::newRow("enclosed in quotes") << "'" + kTime + "'" << kTime;
        // Empty text, null text and both forms of "null" are all stored as SQL NULL; quotes around
        // a time are removed.
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("null text") << QString() << QString();
        QTest::newRow("word null") << "NULL" << QString();
        QTest::newRow("quoted null") << "'null'" << QString();
    }

    void answerTimeIsStoredAsPlainTime()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        // Exam 1 has no row in TAV_ExamInfo, yet the answer is written, and the history below is
        // accepted.
        const int id = writeAnswer(m_db, 1, "s1", given);
        QVERIFY(writeHistory(m_db, id, 1, "A", given));
        for (const char* table : { "TAV_ExamStuAnswer", "TAV_ExamStuAnswer_Pro" }) {
            const QVariant v = value(m_db, QString("select answerTime from %1").arg(table));
            // Both checks are needed because a null and an empty QVariant give the same toString.
            QCOMPARE(v.isNull(), stored.isNull());
            QCOMPARE(v.toString(), stored);
        }
        // The per-answer select returns the same text as the raw column.
        QCOMPARE(TAV_ExamStuAnswer_Pro::getInstance()->selectNotUploaded(m_db, id).first().answerTime, stored);
    }

    void historiesOfQuizMatchThePerAnswerSelects()
    {
        // Histories written round-robin (sequence 1 of every answer, then 2, ...), so an answer's ids are not
        // adjacent.
        auto writeQuiz = [this](int examID, const QList<int>& counts) {
            QList<int> ids;
            for (int i = 0; i < counts.size(); ++i)
                ids << writeAnswer(m_db, examID, "s" + QString::number(i));
            // Four sequences, the largest count used; each answer gets as many as its count.
            for (int sequence = 1; sequence <= 4; ++sequence) {
                for (int i = 0; i < ids.size(); ++i) {
                    if (sequence <= counts.at(i))
                        writeHistory(m_db, ids.at(i), sequence, QString("%1-%2").arg(examID).arg(sequence),
                                     sequence == 2 ? "" : "2024-05-06 07:08:0" + QString::number(sequence));
                }
            }
            return ids;
        };
        // Quiz 6 is written first, so quiz 5's rows are neither the lowest ids nor alone in the
        // table.
        writeQuiz(6, { 2, 3 });
        // Five answers with 3, 0, 2, 2 and 4 history rows; the second has none.
        const QList<int> ids = writeQuiz(5, { 3, 0, 2, 2, 4 });
        // Sent earlier: the third answer's first history row, and the fourth answer itself.
        QVERIFY(QSqlQuery(m_db).exec(
            QString("update TAV_ExamStuAnswer_Pro set status = 1 where answerID = %1 and sequence = 1")
                .arg(ids.at(2))));
        QVERIFY(QSqlQuery(m_db).exec(QString("update TAV_ExamStuAnswer set status = 1 where id = %1").arg(ids.at(3))));

        TAV_ExamStuAnswer_Pro* histories = TAV_ExamStuAnswer_Pro::getInstance();
        const QMap<int, QList<ExamStuAnswerProRow>> byAnswer = histories->selectNotUploadedByExam(m_db, 5);
        // Answer 1 has no history, answer 3 is itself sent so its histories are left out, and
        // answer 2 keeps only its second sequence.
        QCOMPARE(byAnswer.keys(), QList<int>({ ids.at(0), ids.at(2), ids.at(4) }));
        const QList<ExamStuAnswerRow> pending = TAV_ExamStuAnswer::getInstance()->selectNotUploaded(m_db, 5);
        // Every answer of quiz 5 but the sent fourth; for answer 1 both selects give an empty
        // list.
        QCOMPARE(pending.size(), 4);
        for (const ExamStuAnswerRow& a : pending)
            QCOMPARE(describe(byAnswer.value(a.id)), describe(histories->selectNotUploaded(m_db, a.id)));

        // One answer's history on its own: marked, deleted.
        histories->setUploaded(m_db, ids.at(0));
        histories->deleteByAnswer(m_db, ids.at(4));
        QCOMPARE(histories->selectNotUploadedByExam(m_db, 5).keys(), QList<int>({ ids.at(2) }));
        // Quiz 6 wrote 2 + 3 = 5 rows and quiz 5 wrote 3 + 0 + 2 + 2 + 4 = 11; deleting the fifth
        // answer's 4 rows leaves 12.
        QCOMPARE(value(m_db, "select count(*) from TAV_ExamStuAnswer_Pro").toInt(), 5 + 11 - 4);
    }
};

int main(int argc, char* argv[])
{
    // The whole run is passed to runInPrivateDir as a callback; the application object is made
    // inside it, before qExec.
    return runInPrivateDir(argc, argv, [](int c, char** v) {
        QCoreApplication app(c, v);
        TestTavTables test;
        return QTest::qExec(&test, c, v);
    });
}

#include "TestTavTables.moc"
