// The question-by-question service: time settings, the receiver command of a start, the states, the
// countdown, where each keypad answer goes, and saving at quit.
#include "DialogAnswerer.h"
#include "ExamTestSupport.h"
#include "ZUExamMem.h"
#include "ZUStepExamSer.h"
#include "ZUTAVAutoMsg.h"

using namespace ExamTestSupport;

// Each test drives the step-exam service through the fixture's helpers and reads the effects from
// two places: the simulated receiver's command log in m_sim and what the recording view m_view was
// sent.
class TestZUStepExamSer : public ServiceTest<ZUStepExamSer>
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(setUp()); }
    void init() { QVERIFY(prepare()); }
    // Stop comes before quit because quitExam does nothing while a question runs. Stopping first
    // lets the quit save whatever quiz the test left behind.
    void cleanup()
    {
        m_ser->stopExam();
        m_ser->quitExam();
        // The quiz it left goes in before the next test counts the rows.
        QVERIFY(writerIdle());
    }

    // Each row pairs a paper and a total duration with the expected error text and the time that
    // question 0 gets. A paper of ten items at 49 s is under 5 s an item, so it is refused.
    void timeSettings_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("firstQuestionTime");
        const QStringList ten { "A|B|C|D|A|B|C|D|A|B" };
        QTest::newRow("4 s an item") << ten << 49 << QString("时间设置不合理，请重新设置") << 0;
        // All ten items sit in question 0, so at 5 s an item question 0 gets the whole 50 s.
        QTest::newRow("5 s an item") << ten << 50 << QString() << 50;
        // 130 s over four items gives 32 s each, with 2 s left over and dropped. Question 0 holds
        // three items, so it gets 3 × 32 = 96.
        QTest::newRow("remainder dropped") << QStringList({ "A|B|C", "D" }) << 130 << QString() << 96;
    }

    void timeSettings()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, duration);
        QVERIFY(loadPaper(m_service, *m_ser, answers));
        ZUExamMem::getInstance()->m_examDuration = duration;
        QString error;
        const int result = m_ser->checkExamSettings(error);
        // A result of 0 goes exactly with an empty error text.
        QCOMPARE(result == 0, error.isEmpty());
        QTEST(error, "error");
        // The question time is read only when the settings were accepted. A refused setting
        // compares as 0.
        QTEST(error.isEmpty() ? m_ser->getExamTimeByQIndex(0) : 0, "firstQuestionTime");
    }

    // As the rows show, each of the command's first slots codes one item of the started question:
    // 2 for a one-letter answer, 3 for several letters, and -1 for a slot with no item.
    void startCommandsTheReceiver_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("command");
        QTest::newRow("single") << QString("B") << QString("startQuiz 2 -1 -1 1");
        QTest::newRow("multiple") << QString("BD") << QString("startQuiz 3 -1 -1 1");
        QTest::newRow("two singles") << QString("A|D") << QString("startQuiz 2 2 -1 1");
        QTest::newRow("a multiple among two") << QString("AC|B") << QString("startQuiz 3 2 -1 1");
    }

    void startCommandsTheReceiver()
    {
        QFETCH(QString, answer);
        start({ answer }, 0);
        QTEST(m_sim->commands().value(0), "command");
        // A start sends the view exactly one time, the one the service gives question 0.
        QCOMPARE(m_view.times, QList<int>({ m_ser->getExamTimeByQIndex(0) }));
    }

    void answersAreFiledByItemAndState()
    {
        start({ "A|B|C", "D" }, 1);
        // One item takes every quiz number; letters are stored once each, in order.
        press(1, 7, "D");
        press(2, 0, "DAAB");
        QString error = "kept";
        // A second start while a question runs returns -1 and leaves the error untouched, which is
        // why the error is seeded with "kept".
        QCOMPARE(m_ser->startExam(1, error), -1);
        QCOMPARE(error, QString("kept"));
        m_ser->pauseExam();
        const int left = m_ser->remainingTime();
        // A tick while paused leaves the remaining time where it was.
        m_ser->__timeout();
        QCOMPARE(m_ser->remainingTime(), left);
        press(3, 1, "C"); // taken while paused
        m_ser->pauseToStart();
        m_ser->quitExam(); // running: nothing
        m_ser->stopExam();
        // State 3, the finished flag set, a last time of 0 and stopQuiz as the last command sent.
        QCOMPARE(row(m_ser->state(), m_view.finished, m_view.times.last(), m_sim->commands().last()),
                 QString("3 1 0 stopQuiz"));
        press(1, 1, "A"); // stopped: dropped
        // The result is D from student 1, DAAB reduced to DAB for student 2, and the C taken while
        // paused for student 3, joined as DABDC.
        QCOMPARE(recorded(1).last() + recorded(2).last() + recorded(3).last(), QString("DABDC"));
        // S01 counts one answer, because the press after the stop was dropped.
        QCOMPARE(m_view.answered.value("S01"), 1);

        // Asked again, the question starts afresh.
        QCOMPARE(m_ser->startExam(1, error), 0);
        QCOMPARE(recorded(1).last() + recorded(2).last(), QString());
        m_ser->stopExam();
        QCOMPARE(m_ser->startExam(0, error), 0);
        DbTestSupport::LogCapture log;
        m_view.answered.clear();
        // None of these inputs reaches the view. Question 0 has three items, so item 4 is out of
        // range. Quiz number 0 names none of several items, which is the logged case. The other
        // three are the "Rush" letters, keypad 9 and an empty answer.
        for (const StudentInfo& dropped : QList<StudentInfo> {
                 { 1, 4, 0, "A" }, { 1, 0, 0, "A" }, { 1, 2, 0, "Rush" }, { 9, 2, 0, "A" }, { 1, 2, 0, "" } })
            m_ser->__studentData(dropped);
        QVERIFY(m_view.answered.isEmpty() && log.contains("****the quiz number 0 names no item"));
        press(1, 2, "C");
        press(1, 2, "B");
        press(1, 3, "C");
        // The second press on item 2 replaces the first, so B is kept there.
        QCOMPARE(recorded(1), QStringList({ "", "B", "C", "" }));
        // The count is items answered, not presses: three presses over two items give 2.
        QCOMPARE(m_view.answered.value("S01"), 2);
        // Both presses on that item stay in its history in arrival order, while only the latest is
        // the answer.
        QCOMPARE(m_ser->m_answerRecords["S01"].answerHistory(1), QStringList({ "C", "B" }));
        // With S02's record gone, its answer is logged and dropped, and no record is created for
        // it.
        m_ser->m_answerRecords.remove("S02");
        press(2, 1, "A");
        QVERIFY(log.contains("****no answer record for S02, the answer is dropped"));
        QVERIFY(!m_ser->m_answerRecords.contains("S02"));
    }

    void countdownStopsTheQuestionAtZero()
    {
        const QString quizzes = "select count(*) from TAV_ExamInfo";
        const int saved = DbTestSupport::committedValue(quizzes).toInt();
        start({ "A" }, 0, 6);
        for (int tick = 0; tick < 7; ++tick)
            m_ser->__timeout();
        // The view gets the starting 6, then one time for each of the seven ticks. Reaching 0
        // stops the question, so the list ends 0, 0.
        QCOMPARE(m_view.times, QList<int>({ 6, 5, 4, 3, 2, 1, 0, 0 }));
        QCOMPARE(row(m_ser->state(), m_view.finished, m_sim->commands().last()), QString("3 1 stopQuiz"));
        m_ser->quitExam();
        m_ser->quitExam(); // idle: nothing more
        QVERIFY(writerIdle());
        // Two quits add exactly one quiz row, because the second quit finds the service idle.
        QCOMPARE(DbTestSupport::committedValue(quizzes).toInt(), saved + 1);
    }

    // Each quit writes a quiz row of its own, and every student's rows under that row's new id.
    void quitWritesTheQuizUnderItsOwnId()
    {
        // The query returns three counts joined by spaces. "3 9 0" means three student rows, nine
        // answer rows (three students by three items), and no answer row left with an id of 0 or
        // less.
        const QString rowsOf = "select (select count(*) from TAV_ExamStuInfo where examID = ?) || ' ' || "
                               "(select count(*) from TAV_ExamStuAnswer where examID = ?) || ' ' || "
                               "(select count(*) from TAV_ExamStuAnswer where examID <= 0)";
        for (int quiz = 0; quiz < 2; ++quiz) {
            start({ "A|B", "C" }, 0);
            press(2, 2, "B");
            m_ser->stopExam();
            const int before = DbTestSupport::committedValue("select max(examID) from TAV_ExamInfo").toInt();
            QVERIFY(m_ser->quitExam());
            QVERIFY(writerIdle());
            const int examID = DbTestSupport::committedValue("select max(examID) from TAV_ExamInfo").toInt();
            // A fresh id above the previous maximum, on each pass of the loop, shows that every
            // quit writes its own quiz row.
            QVERIFY(examID > before);
            QCOMPARE(DbTestSupport::committedValue(rowsOf, { examID, examID }).toString(), QString("3 9 0"));
            QCOMPARE(DbTestSupport::committedValue("select answer from TAV_ExamStuAnswer where examID = ? and "
                                                   "dovaneID = 'S02' and mcsn = 2",
                                                   { examID })
                         .toString(),
                     QString("B"));
        }
    }

    // A row the file refuses takes the whole quiz back with it, try after try, without a box: the service is idle
    // at once, and the quiz goes in whole, once, as soon as the row is taken.
    void aQuizIsWrittenWholeOrNotAtAll_data()
    {
        // "when" is a condition on the NEW row. failInserts makes the table refuse the inserts
        // that match it, and an empty condition lets every insert through again.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("when");
        // "1" refuses every quiz row.
        QTest::newRow("the quiz") << QString("TAV_ExamInfo") << QString("1");
        QTest::newRow("a student's time") << QString("TAV_ExamStuInfo") << QString("NEW.dovaneID = 'S02'");
        QTest::newRow("an answer") << QString("TAV_ExamStuAnswer") << QString("NEW.dovaneID = 'S03' and NEW.mcsn = 3");
        QTest::newRow("an answer's history") << QString("TAV_ExamStuAnswer_Pro") << QString("NEW.answer = 'D'");
    }

    void aQuizIsWrittenWholeOrNotAtAll()
    {
        QFETCH(QString, table);
        QFETCH(QString, when);
        const QString before = committedQuizRows();
        start({ "A|B", "C|D" }, 1);
        press(1, 1, "C");
        press(2, 2, "D");
        press(2, 2, "A");
        m_ser->stopExam();
        QVERIFY(failInserts(table, when));
        QSignalSpy failed(TavWriteBehind::getInstance(), &TavWriteBehind::failed);
        QVERIFY(m_ser->quitExam());
        // Quit returns at once with the service idle, even though the write behind it keeps
        // failing.
        QCOMPARE(m_ser->state(), 0);
        QVERIFY(failed.wait(30000));
        QCOMPARE(failed.first().at(0).value<TavWrite::Kind>(), TavWrite::Quiz);
        // The writer keeps the quiz and is still retrying, so nothing is committed yet.
        QVERIFY(!TavWriteBehind::getInstance()->isIdle());
        QCOMPARE(committedQuizRows(), before);
        // Once the refusal is lifted, the pending quiz goes in without another quit.
        QVERIFY(failInserts(table, QString()));
        QVERIFY(writerIdle());
        QCOMPARE(committedQuizRows(), quizRowsAdded(before, 1, 3, 3 * 4, 3));
        // Answers are joined by student, then quiz number. S01's C on item 1 and S02's A, which
        // replaced its D, give CA.
        QCOMPARE(DbTestSupport::committedValue("select group_concat(answer, '') from (select answer from "
                                               "TAV_ExamStuAnswer where examID = (select max(examID) from "
                                               "TAV_ExamInfo) order by dovaneID, mcsn)")
                     .toString(),
                 QString("CA"));
    }

    // Refused starts leave the service as it was, so the next question can still start.
    void refusedStartsChangeNothing()
    {
        QVERIFY(loadPaper(m_service, *m_ser, { "A", "B" }, { 1, 0 }));
        QString error, message;
        // Question 5 does not exist. Together the two refusals return -2 and leave the
        // question-information error.
        QCOMPARE(m_ser->startExam(5, error) + m_ser->startExam(1, error), -2);
        QCOMPARE(error, QString("无法获取试题信息"));
        m_sim->unplug();
        // The poll makes the receiver API notice that the device is gone before the next start.
        ZURf228Api::getInstance()->pollDevice(message);
        QCOMPARE(m_ser->startExam(0, error), -1);
        QCOMPARE(error, QString("无法获接收器信息，请检查接收器！"));
        // The refused start sent no startQuiz and left the service idle.
        QVERIFY(m_ser->state() == 0 && m_sim->commands().filter("startQuiz").isEmpty());
        m_sim->plug();
        ZURf228Api::getInstance()->pollDevice(message);
        // After plugging in and polling again, the same start succeeds.
        QCOMPARE(m_ser->startExam(0, error), 0);
    }

private:
    // Loads the paper, gives each item the time and starts the question.
    void start(const QStringList& answers, int question, int itemTime = 600)
    {
        QVERIFY(loadPaper(m_service, *m_ser, answers));
        ZUExamMem::getInstance()->m_examDuration = itemTime * m_ser->m_totalQ;
        QString error;
        QCOMPARE(m_ser->checkExamSettings(error), 0);
        m_sim->clearCommands();
        m_view = RecordingView();
        QCOMPARE(m_ser->startExam(question, error), 0);
    }
};

TAV_DB_TEST_MAIN(TestZUStepExamSer)
#include "TestZUStepExamSer.moc"
