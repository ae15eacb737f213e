#include "DbTestSupport.h"
#include "DialogAnswerer.h"
#include "FullDisk.h"
#include "InterfaceWatch.h"
#include "TAVDatabase.h"
#include "TAVMemInfo.h"
#include "TAV_ClassRecord.h"
#include "TAV_InteractInfo.h"
#include "TavLessonEndWrite.h"
#include "TavQuizWrite.h"
#include "TavRoundWrites.h"
#include "TavSeatPlanWrite.h"
#include "TavShortWrite.h"
#include "TavSideRecord.h"
#include "TavSignInWrite.h"
#include "TavWriteBehind.h"
#include "TavWriteCause.h"
#include "TavWriteTry.h"
#include "ZUTAVAutoMsg.h"

#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

using namespace DbTestSupport;

Q_DECLARE_METATYPE(TavWriteTry::Stage)

namespace {

const int kBoundMs = 30000;

// A lesson and a round of it, open, as the tool bar and the interaction bar leave them.
struct Lesson
{
    int id = -1;
    QString uuid;
    int round = -1;
};

Lesson openLesson()
{
    const OpenedLesson opened = openLessonOf(1);
    Lesson lesson { opened.id, opened.uuid, -1 };
    QSqlDatabase db = TAVDatabase::getInstance()->getDbCon();
    InteractInfoRow round { -1, lesson.id, 0, "2026-01-05 08:00:00", "", "-1", false, "2026-01-05 08:00:00", "" };
    lesson.round = TAV_InteractInfo::getInstance()->insertInteractInfo(db, &round,
                                                                       TavWriteBehind::getInstance()->heldRounds(db));
    TAVDatabase::getInstance()->closeDbCon(db);
    TavWriteBehind::getInstance()->holdRound(lesson.round, lesson.id, lesson.uuid);
    return lesson;
}

StuResultRow answer(int round, int student, const QString& result)
{
    return { 0, round, QString("D%1").arg(student, 2, 10, QLatin1Char('0')), "2026-01-05 08:01:00", result, false };
}

QString resultsOf(int round)
{
    return committedValue("select group_concat(r, ' ') from (select dovaneID || ':' || result as r from "
                          "TAV_StuResult where interactID = ? order by dovaneID)",
                          { round })
        .toString();
}

// The first write the writer makes (or the first time it took the lock, as g_stallAt says) stalls until the test lets
// it go, and those after it take g_slowMs each; a try fails as often as asked.
std::atomic<bool> g_inside { false };
std::atomic<bool> g_letGo { true };
std::atomic<int> g_failTimes { 0 };
std::atomic<int> g_slowMs { 0 };
std::atomic<TavWriteTry::Stage> g_stallAt { TavWriteTry::Stage::Written };

bool stallFirstWrite(TavWriteTry::Stage stage)
{
    if (stage != g_stallAt)
        return true;
    if (!g_inside.exchange(true)) {
        while (!g_letGo)
            QThread::msleep(5);
    } else {
        QThread::msleep(g_slowMs);
    }
    if (g_failTimes > 0) {
        --g_failTimes;
        return false;
    }
    return true;
}

// Waits for the next log line of a failed try.
bool failed(LogCapture& log)
{
    const bool seen = QTest::qWaitFor([&log] { return log.contains("not in the file for now"); }, kBoundMs);
    log.clear();
    return seen;
}

// A write transaction of another connection of this process, taken at once or not at all.
bool othersMayWrite()
{
    bool taken = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other-writer");
        db.setDatabaseName(TAVDatabase::databasePath());
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QSqlQuery q(db);
        taken = db.open() && q.exec("BEGIN IMMEDIATE");
        q.exec("ROLLBACK");
    }
    QSqlDatabase::removeDatabase("other-writer");
    return taken;
}

// Reads the file in a transaction of its own while it lives, as a program reading for long does: others may write,
// nobody may commit.
class FileReader
{
public:
    FileReader()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other-reader");
        db.setDatabaseName(TAVDatabase::databasePath());
        m_query = std::make_unique<QSqlQuery>(db);
        m_held = db.open() && m_query->exec("BEGIN") && m_query->exec("select count(*) from TAV_StuResult")
            && m_query->next();
    }
    ~FileReader()
    {
        m_query->finish();
        m_query->exec("ROLLBACK");
        m_query.reset();
        QSqlDatabase::database("other-reader", false).close();
        QSqlDatabase::removeDatabase("other-reader");
    }
    bool isHeld() const { return m_held; }

private:
    std::unique_ptr<QSqlQuery> m_query;
    bool m_held = false;
};

QuizRows quizOf(int lesson)
{
    QuizRows rows;
    rows.quiz = { 0, lesson, "2026-01-05 08:10:00", "2026-01-05 08:20:00", "P1", 0 };
    for (int s = 1; s <= 2; ++s) {
        QuizRows::Student student;
        student.row = { QString("D%1").arg(s, 2, 10, QLatin1Char('0')), 0, 60 };
        QuizRows::Answer a;
        a.row = { 0, 0, student.row.dovaneID, "A", 1, 1, "Q1", 1, 1, "2026-01-05 08:11:00" };
        a.history = { { 0, 0, 1, "A", "2026-01-05 08:11:00" } };
        student.answers = { a };
        rows.students.append(student);
    }
    return rows;
}

SignInfoRow signInOf(int lesson)
{
    SignInfoRow row;
    row.localRecordID = lesson;
    row.startTime = row.createDate = "2026-01-05 08:21:00";
    row.endTime = "2026-01-05 08:22:00";
    row.stationSn = "RF1";
    return row;
}

// Every kind of write of a lesson whose round is open: the round's answers and end, a pick kept whole, a quiz, a
// sign-in, a seat plan and the lesson's end.
void handEveryKind(int round, int lesson, const QString& uuid)
{
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    for (int s = 1; s <= 3; ++s)
        writer->hand(TavRoundWrites::result(answer(round, s, "B"), lesson, uuid));
    writer->hand(TavRoundWrites::roundEnd(round, { answer(round, 4, "C") }, "2026-01-05 08:02:00", lesson, uuid));
    InteractInfoRow pick {
        -1, lesson, 4, "2026-01-05 08:05:00", "2026-01-05 08:05:00", "", false, "2026-01-05 08:05:00", ""
    };
    writer->hand(TavRoundWrites::roundWhole(pick, { answer(-1, 3, "") }, uuid, "pick"));
    writer->hand(TavQuizWrite::make(quizOf(lesson), uuid));
    writer->hand(TavSignInWrite::make(signInOf(lesson), { { "D01", "2026-01-05 08:21:10" } }, uuid));
    writer->hand(TavSeatPlanWrite::make(1, 1, 2, { { "D01", { 0, 0 } }, { "D02", { 0, 1 } } }, lesson, uuid));
    writer->hand(TavLessonEndWrite::make(lesson, uuid, "数学", "2026-01-05 08:45:00"));
}

// What handEveryKind leaves in the file, each row counted: every count is 1 when each went in once.
QString everyKindInTheFile(int round, int lesson)
{
    return committedValue(
               "select (select count(*) from TAV_StuResult where interactID = ?) || ' ' || (select count(*) from "
               "TAV_InteractInfo where answerType = 4) || ' ' || (select count(*) from TAV_ExamInfo) || ' ' || "
               "(select count(*) from TAV_ExamStuAnswer) || ' ' || (select count(*) from TAV_SignInfo) || ' ' || "
               "(select count(*) from TAV_SignStuInfo) || ' ' || (select count(*) from TAV_StuSortInfo) || ' ' || "
               "(select count(*) from TAV_ClassRecord where localRecordID = ? and endTime is not null)",
               { round, lesson })
        .toString();
}

// Child: opens the file as a start does; as mode says, hands every kind of write over when asked to ("hand"), and
// waits until all of them are recorded, to go in by one commit, before it says so ("hand, all recorded"), or only
// writes what the record beside the file holds ("replay"). It stops dead (as a power cut would stop it) right
// after its writer's first commit, or on the parent's kill.
int writeAndStall(int round, int lesson, const QString& uuid, const QByteArray& mode)
{
    TavWriteTry::setStep([](TavWriteTry::Stage stage) {
        if (stage == TavWriteTry::Stage::Committed) {
            std::puts("committed");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(60);
        }
        return true;
    });
    // As the program's start: the writer takes up what the record holds at the file's opening.
    TavWriteBehind::getInstance();
    if (!TAVDatabase::getInstance()->openLocalDb() || !TAVDatabase::getInstance()->waitForFileCheck())
        return 2;
    std::puts("open");
    std::fflush(stdout);
    if (mode != "replay") {
        std::getchar();
        {
            std::optional<TavWriteBehind::Pause> together;
            if (mode == "hand, all recorded")
                together.emplace(0);
            handEveryKind(round, lesson, uuid);
            const auto allRecorded = [] {
                const QList<TavWriteBehind::Unwritten> left = TavWriteBehind::getInstance()->unwritten();
                return left.size() == 9
                    && std::all_of(left.cbegin(), left.cend(), [](const auto& write) { return write.recorded; });
            };
            if (together && !QTest::qWaitFor(allRecorded, kBoundMs))
                return 3;
        }
        std::puts("handed");
        std::fflush(stdout);
    }
    for (;;)
        QThread::sleep(60);
}

// Runs the child, says "\n" to it at each of the words, and kills it at the last.
bool runChild(QProcess* child, const QStringList& arguments, const QList<QByteArray>& words,
              const std::function<void(const QByteArray&)>& at)
{
    // The record beside the file is the child's alone, as one program runs at a time.
    TavWriteBehind::getInstance()->finish();
    child->start(QCoreApplication::applicationFilePath(), arguments);
    QByteArray out;
    for (const QByteArray& word : words) {
        while (!out.contains(word) && child->waitForReadyRead(kBoundMs))
            out += child->readAll();
        if (!out.contains(word)) {
            qWarning().noquote() << "the child did not say" << word << ":" << child->readAllStandardError();
            return false;
        }
        at(word);
        if (word != words.last())
            child->write("\n");
    }
    child->kill();
    return child->waitForFinished(kBoundMs);
}

} // namespace

// The writer that makes the program's writes off the interface thread: what it writes, what it refuses to write,
// and what a lock, a kill or the program's end do to what waits.
class TestTavWriteBehind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void writesGoInInOrderAndTellWhenWritten();
    void writeOfALessonTheFileDoesNotHoldIsSetAside_data();
    void writeOfALessonTheFileDoesNotHoldIsSetAside();
    void writeWhoseDataDoesNotFitIsSetAsideAndTheRestWritten();
    void whileAnotherProgramHoldsTheFileWritesAreRecordedAndWrittenOnceItIsFree();
    void killHalfASecondAfterTheHandOverUnderALockLosesNothing();
    void killRightAfterACommitWritesEachOnce_data();
    void killRightAfterACommitWritesEachOnce();
    void ownWriterGivesWayToAShortWrite_data();
    void ownWriterGivesWayToAShortWrite();
    void shortWriteWithoutAFreeConnectionLeavesTheWriterGoing();
    void tryUnderWayAtTheEndIsWrittenOnce_data();
    void tryUnderWayAtTheEndIsWrittenOnce();
    void heldRoundIsNotEndedByOthersUntilItsEndIsWritten();
    void finishWithWritesThatKeepFailingEndsInBoundedTime();
    void finishWritesWhatWaitsForTheRetry();
    void newerAnswerWinsOverTheOneThatFailed();
    void commitRefusedAsBusyGivesTheLockBack();
    void connectionThatDidNotOpenIsOpenedAgain();
    void lessonEndGoesInWholeOrNotAtAll_data();
    void lessonEndGoesInWholeOrNotAtAll();
};

void TestTavWriteBehind::initTestCase()
{
    TavWriteTry::setStep(stallFirstWrite);
}

void TestTavWriteBehind::init()
{
    g_inside = false;
    QFile::remove(TavSideRecord::path());
    QVERIFY(freshDatabase());
    QVERIFY(TAVDatabase::getInstance()->waitForFileCheck());
}

void TestTavWriteBehind::cleanup()
{
    g_letGo = true;
    g_failTimes = 0;
    g_slowMs = 0;
    g_stallAt = TavWriteTry::Stage::Written;
    TavWriteBehind::getInstance()->finish();
}

void TestTavWriteBehind::writesGoInInOrderAndTellWhenWritten()
{
    const Lesson lesson = openLesson();
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    QSignalSpy written(writer, &TavWriteBehind::written);
    writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "A"), lesson.id, lesson.uuid));
    writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "B"), lesson.id, lesson.uuid));
    writer->hand(TavRoundWrites::roundEnd(lesson.round, { answer(lesson.round, 2, "C") }, "2026-01-05 08:02:00",
                                          lesson.id, lesson.uuid));
    writer->hand(TavRoundWrites::roundAnswer(lesson.round, "B", lesson.id, lesson.uuid));
    QVERIFY(writerIdle());
    QCOMPARE(resultsOf(lesson.round), QString("D01:B D02:C"));
    QCOMPARE(
        committedValue("select endTime || ' ' || answer from TAV_InteractInfo where interactID = ?", { lesson.round })
            .toString(),
        QString("2026-01-05 08:02:00 B"));
    QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty(), kBoundMs);
    QCOMPARE(written.first().at(1).toInt(), lesson.id);
    // What is in the file is no longer in the record beside it.
    QCOMPARE(TavSideRecord::getInstance()->pendingCount(), 0);
}

void TestTavWriteBehind::writeOfALessonTheFileDoesNotHoldIsSetAside_data()
{
    QTest::addColumn<bool>("sameId");
    // A file made anew gives the same ids again, to other lessons.
    QTest::newRow("another lesson under the same id") << true;
    QTest::newRow("no such lesson") << false;
}

void TestTavWriteBehind::writeOfALessonTheFileDoesNotHoldIsSetAside()
{
    QFETCH(bool, sameId);
    const Lesson lesson = openLesson();
    const int id = sameId ? lesson.id : lesson.id + 5;
    TavWrite foreign = TavRoundWrites::roundEnd(lesson.round, { answer(lesson.round, 1, "A") }, "2026-01-05 08:02:00",
                                                id, "{00000000-0000-0000-0000-0000000000ff}");
    LogCapture log;
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    writer->hand(foreign);
    writer->hand(TavRoundWrites::result(answer(lesson.round, 2, "B"), lesson.id, lesson.uuid));
    QVERIFY(writerIdle());
    QCOMPARE(resultsOf(lesson.round), QString("D02:B"));
    QVERIFY(committedValue("select endTime from TAV_InteractInfo where interactID = ?", { lesson.round }).isNull());
    QVERIFY(log.contains("does not hold is set aside"));
    // It holds neither the round nor a lesson.
    QSqlDatabase db = TAVDatabase::getInstance()->getDbCon();
    QVERIFY(!writer->holdsLesson(db, id) || id == lesson.id);
    TAVDatabase::getInstance()->closeDbCon(db);
}

void TestTavWriteBehind::writeWhoseDataDoesNotFitIsSetAsideAndTheRestWritten()
{
    const Lesson lesson = openLesson();
    TavWrite odd = TavRoundWrites::roundEnd(lesson.round, {}, "2026-01-05 08:02:00", lesson.id, lesson.uuid);
    odd.data.insert("endTime", "yesterday");
    LogCapture log;
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "A"), lesson.id, lesson.uuid));
    writer->hand(odd);
    writer->hand(TavRoundWrites::result(answer(lesson.round, 2, "B"), lesson.id, lesson.uuid));
    QVERIFY(writerIdle());
    QCOMPARE(resultsOf(lesson.round), QString("D01:A D02:B"));
    QVERIFY(log.contains("does not fit its kind"));
}

void TestTavWriteBehind::whileAnotherProgramHoldsTheFileWritesAreRecordedAndWrittenOnceItIsFree()
{
    const Lesson lesson = openLesson();
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    QSignalSpy failed(writer, &TavWriteBehind::failed);
    FileLock lock;
    QVERIFY(lock.isHeld());
    writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "A"), lesson.id, lesson.uuid));
    QVERIFY(failed.wait(kBoundMs));
    QCOMPARE(failed.first().at(3).toInt(), int(TavWriteCause::Busy));
    QCOMPARE(TavSideRecord::getInstance()->pendingCount(), 1);
    // What comes while the file refuses is recorded too.
    writer->hand(TavRoundWrites::roundEnd(lesson.round, { answer(lesson.round, 2, "B") }, "2026-01-05 08:02:00",
                                          lesson.id, lesson.uuid));
    QTRY_COMPARE_WITH_TIMEOUT(TavSideRecord::getInstance()->pendingCount(), 2, kBoundMs);
    QSqlDatabase db = TAVDatabase::getInstance()->getReadDbCon();
    QVERIFY(!writer->isIdle());
    TAVDatabase::getInstance()->closeDbCon(db);

    lock.release();
    QVERIFY(writerIdle());
    QCOMPARE(resultsOf(lesson.round), QString("D01:A D02:B"));
    QCOMPARE(TavSideRecord::getInstance()->pendingCount(), 0);
}

// The teacher ends a quiz, a sign-in and the rest while another program holds the file, and the program is killed
// half a second later: the next start writes all of it.
void TestTavWriteBehind::killHalfASecondAfterTheHandOverUnderALockLosesNothing()
{
    const Lesson lesson = openLesson();
    std::optional<FileLock> lock;
    QProcess child;
    QVERIFY(runChild(
        &child, { "--write-and-stall", QString::number(lesson.round), QString::number(lesson.id), lesson.uuid, "hand" },
        { "open", "handed" }, [&lock](const QByteArray& word) {
            if (word == "open")
                lock.emplace();
            else
                QTest::qWait(500);
        }));
    QVERIFY(lock->isHeld());
    lock.reset();
    QVERIFY(TAVDatabase::getInstance()->openLocalDb());
    QVERIFY(writerIdle());
    QCOMPARE(everyKindInTheFile(lesson.round, lesson.id), QString("4 1 1 2 1 1 2 1"));
    QCOMPARE(resultsOf(lesson.round), QString("D01:B D02:B D03:B D04:C"));
}

void TestTavWriteBehind::killRightAfterACommitWritesEachOnce_data()
{
    QTest::addColumn<bool>("killTheReplay");
    // Before the record heard that the file took them: every write comes back at the next start.
    QTest::newRow("right after the commit") << false;
    QTest::newRow("and again right after the next start's commit") << true;
}

// Whatever a kill leaves, each write is in the file once: every write read back from the record looks for itself in
// the file first.
void TestTavWriteBehind::killRightAfterACommitWritesEachOnce()
{
    QFETCH(bool, killTheReplay);
    const Lesson lesson = openLesson();
    std::optional<FileLock> lock;
    QProcess child;
    // The writes wait on a held file first, all recorded, and go in by one commit once it is free.
    QVERIFY(runChild(&child,
                     { "--write-and-stall", QString::number(lesson.round), QString::number(lesson.id), lesson.uuid,
                       "hand, all recorded" },
                     { "open", "handed", "committed" }, [&lock](const QByteArray& word) {
                         if (word == "open")
                             lock.emplace();
                         else if (word == "handed")
                             lock.reset();
                     }));
    QCOMPARE(everyKindInTheFile(lesson.round, lesson.id), QString("4 1 1 2 1 1 2 1"));
    if (killTheReplay) {
        QProcess next;
        QVERIFY(runChild(
            &next,
            { "--write-and-stall", QString::number(lesson.round), QString::number(lesson.id), lesson.uuid, "replay" },
            { "committed" }, [](const QByteArray&) {}));
        QCOMPARE(everyKindInTheFile(lesson.round, lesson.id), QString("4 1 1 2 1 1 2 1"));
    }
    QVERIFY(TAVDatabase::getInstance()->openLocalDb());
    QVERIFY(writerIdle());
    QCOMPARE(everyKindInTheFile(lesson.round, lesson.id), QString("4 1 1 2 1 1 2 1"));
    QCOMPARE(TavSideRecord::getInstance()->pendingCount(), 0);
}

void TestTavWriteBehind::ownWriterGivesWayToAShortWrite_data()
{
    QTest::addColumn<TavWriteTry::Stage>("stage"); // where the writer's try stalls
    QTest::addColumn<int>("statementMs");
    QTest::addColumn<int>("cause");
    // The rest of the writer's try would take seconds: it gives way at its next statement.
    QTest::newRow("at its next statement")
        << TavWriteTry::Stage::Written << TavShortWrite::kBusyMs * 5 / 2 << int(TavWriteCause::None);
    // Beyond a moment the write gives up, and blames no other program.
    QTest::newRow("after a statement longer than a moment")
        << TavWriteTry::Stage::Written << TavShortWrite::kOwnWriterMs + TavShortWrite::kBusyMs * 5
        << int(TavWriteCause::Slow);
    // The try holds the lock it has just taken: the write waits for it to give way, never told the file is free.
    QTest::newRow("right after it took the lock")
        << TavWriteTry::Stage::Locked << TavShortWrite::kBusyMs * 5 / 2 << int(TavWriteCause::None);
}

void TestTavWriteBehind::ownWriterGivesWayToAShortWrite()
{
    QFETCH(TavWriteTry::Stage, stage);
    QFETCH(int, statementMs);
    QFETCH(int, cause);
    const int cause_ = cause;
    const Lesson lesson = openLesson();
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    g_stallAt = stage;
    g_letGo = false;
    g_slowMs = 100;
    {
        TavWriteBehind::Pause together(0);
        for (int s = 1; s <= 30; ++s)
            writer->hand(TavRoundWrites::result(answer(lesson.round, s, "A"), lesson.id, lesson.uuid));
    }
    QVERIFY(QTest::qWaitFor([] { return g_inside.load(); }, kBoundMs));
    std::thread([statementMs] {
        QThread::msleep(statementMs);
        g_letGo = true;
    }).detach();
    TavShortWrite write;
    QCOMPARE(int(write.cause()), cause_);
    if (write.db().isValid()) {
        QVERIFY(QSqlQuery(write.db()).exec("update TAV_ClassRecord set stationSn = 'x'"));
        QVERIFY(write.commit());
    }
    QVERIFY(QTest::qWaitFor([] { return g_letGo.load(); }, kBoundMs));
}

// Every pooled connection is lent: the short write gets none, and its box stays up until the teacher closes it. The
// writer goes on meanwhile: it is paused only once a connection is had.
void TestTavWriteBehind::shortWriteWithoutAFreeConnectionLeavesTheWriterGoing()
{
    const Lesson lesson = openLesson();
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    TAVDatabase* database = TAVDatabase::getInstance();
    QList<QSqlDatabase> lent;
    while (database->freeCount() > 0)
        lent << database->getReadDbCon();
    // First asked once the box is up: a round's answer comes then.
    QElapsedTimer clock;
    bool writtenMeanwhile = false;
    DialogAnswerer::holdUntil([&] {
        if (!clock.isValid()) {
            clock.start();
            writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "A"), lesson.id, lesson.uuid));
        }
        writtenMeanwhile = writer->isIdle();
        return writtenMeanwhile || clock.elapsed() > kBoundMs;
    });
    DialogAnswerer::answerNextAutoMsg(ZUTAVAutoMsg::Cancel);
    {
        TavShortWrite write;
        QVERIFY(!write.db().isValid());
        QCOMPARE(int(write.cause()), int(TavWriteCause::Other));
    }
    QVERIFY(DialogAnswerer::waitUntilAnswered(2 * kBoundMs));
    QCOMPARE(DialogAnswerer::lastText(), QString("未有空闲的数据库连接"));
    for (const QSqlDatabase& db : lent)
        database->closeDbCon(db);
    QVERIFY(writtenMeanwhile);
    QCOMPARE(resultsOf(lesson.round), QString("D01:A"));
}

void TestTavWriteBehind::tryUnderWayAtTheEndIsWrittenOnce_data()
{
    QTest::addColumn<bool>("startsFirst"); // the next start comes while the try is still under way
    QTest::addColumn<bool>("handedMeanwhile"); // a write is handed over while the end waits (a countdown ran out)
    QTest::newRow("the try ends first") << false << false;
    QTest::newRow("the next start comes first") << true << false;
    // It is recorded, and the end is not started over: the writer still ends after the try.
    QTest::newRow("a write handed over while the end waits") << false << true;
}

void TestTavWriteBehind::tryUnderWayAtTheEndIsWrittenOnce()
{
    QFETCH(bool, startsFirst);
    QFETCH(bool, handedMeanwhile);
    const Lesson lesson = openLesson();
    InteractInfoRow pick {
        -1, lesson.id, 4, "2026-01-05 08:05:00", "2026-01-05 08:05:00", "", false, "2026-01-05 08:05:00", ""
    };
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    g_letGo = false;
    writer->hand(TavRoundWrites::roundWhole(pick, { answer(-1, 3, "") }, lesson.uuid, "pick"));
    QVERIFY(QTest::qWaitFor([] { return g_inside.load(); }, kBoundMs));
    // finish(100) leaves nothing for what waits: the writer is asked to end at once, and the hand-over comes while
    // the end waits for the try.
    if (handedMeanwhile)
        QTimer::singleShot(0, [&lesson] {
            TavWriteBehind::getInstance()->hand(
                TavRoundWrites::result(answer(lesson.round, 5, "D"), lesson.id, lesson.uuid));
        });
    // The end comes while the try is under way; it goes in after the program has ended, or not.
    QVERIFY(!writer->finish(100));
    QVERIFY(handedMeanwhile || writer->recordedAll());
    if (startsFirst) {
        // The writer that was ending goes on, with what the record holds.
        writer->resume();
        g_letGo = true;
    } else {
        g_letGo = true;
        QVERIFY(writer->waitForEnd(kBoundMs));
        QCOMPARE(committedValue("select count(*) from TAV_InteractInfo where answerType = 4").toInt(), 1);
        // The next start reads it back from the record, finds it in the file, and does not write it twice.
        QVERIFY(TAVDatabase::getInstance()->openLocalDb());
    }
    QVERIFY(writerIdle());
    QCOMPARE(committedValue("select count(*) from TAV_InteractInfo where answerType = 4").toInt(), 1);
    QCOMPARE(committedValue("select count(*) from TAV_StuResult where dovaneID = 'D03'").toInt(), 1);
    QCOMPARE(committedValue("select count(*) from TAV_StuResult where dovaneID = 'D05'").toInt(),
             handedMeanwhile ? 1 : 0);
    QCOMPARE(TavSideRecord::getInstance()->pendingCount(), 0);
}

void TestTavWriteBehind::heldRoundIsNotEndedByOthersUntilItsEndIsWritten()
{
    const Lesson lesson = openLesson();
    QSqlDatabase db = TAVDatabase::getInstance()->getDbCon();
    TAV_InteractInfo::getInstance()->closeOpenInteractions(db, TavWriteBehind::getInstance()->heldRounds(db));
    QVERIFY(TavWriteBehind::getInstance()->holdsLesson(db, lesson.id));
    TAVDatabase::getInstance()->closeDbCon(db);
    QVERIFY(committedValue("select endTime from TAV_InteractInfo where interactID = ?", { lesson.round }).isNull());

    TavWriteBehind::getInstance()->hand(
        TavRoundWrites::roundEnd(lesson.round, {}, "2026-01-05 08:02:00", lesson.id, lesson.uuid));
    QVERIFY(writerIdle());
    db = TAVDatabase::getInstance()->getDbCon();
    QVERIFY(!TavWriteBehind::getInstance()->holdsLesson(db, lesson.id));
    QVERIFY(TavWriteBehind::getInstance()->heldRounds(db).isEmpty());
    TAVDatabase::getInstance()->closeDbCon(db);
}

// The program's end while writes keep failing: bounded, the screen alive, nothing dropped.
void TestTavWriteBehind::finishWithWritesThatKeepFailingEndsInBoundedTime()
{
    const Lesson lesson = openLesson();
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    LogCapture log;
    bool written = true;
    qint64 finishMs = 0;
    InterfaceWatch watch;
    {
        FullDisk disk;
        QVERIFY(disk.isFull());
        writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "A"), lesson.id, lesson.uuid));
        writer->hand(TavRoundWrites::result(answer(lesson.round, 2, "B"), lesson.id, lesson.uuid));
        QVERIFY(failed(log));
        QElapsedTimer clock;
        clock.start();
        written = writer->finish();
        finishMs = clock.elapsed();
    }
    QVERIFY(!written);
    // The end waits its few seconds at most, here with room for a machine busy with other tests; a hang of the
    // interface fails. How long both took is bench-free-answers' to judge.
    QVERIFY2(finishMs < 6 * TavWriteBehind::kFinishMs, qPrintable(QString::number(finishMs)));
    QVERIFY2(watch.longestGapMs() < InterfaceWatch::kHangMs, qPrintable(QString::number(watch.longestGapMs())));
    QCOMPARE(writer->unwritten().size(), 2);
    for (const TavWriteBehind::Unwritten& left : writer->unwritten())
        QVERIFY(left.recorded);
    QVERIFY(writer->recordedAll());
    // Nothing was dropped: the next start writes them, whether they were waiting or in a try at the end.
    writer->resume();
    writer->hand(TavRoundWrites::result(answer(lesson.round, 3, "C"), lesson.id, lesson.uuid));
    QVERIFY(writerIdle());
    QCOMPARE(resultsOf(lesson.round), QString("D01:A D02:B D03:C"));
}

void TestTavWriteBehind::finishWritesWhatWaitsForTheRetry()
{
    const Lesson lesson = openLesson();
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    LogCapture log;
    {
        FullDisk disk;
        QVERIFY(disk.isFull());
        writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "A"), lesson.id, lesson.uuid));
        QVERIFY(failed(log));
    }
    // The disk has room again before the next try is due: the end writes what waits.
    QVERIFY(writer->finish());
    QCOMPARE(resultsOf(lesson.round), QString("D01:A"));
    QVERIFY(writer->unwritten().isEmpty());
}

void TestTavWriteBehind::newerAnswerWinsOverTheOneThatFailed()
{
    const Lesson lesson = openLesson();
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    g_letGo = false;
    g_failTimes = 1;
    {
        // All in one try.
        TavWriteBehind::Pause pause(0);
        writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "A"), lesson.id, lesson.uuid));
        writer->hand(TavRoundWrites::result(answer(lesson.round, 2, "A"), lesson.id, lesson.uuid));
    }
    // The student changes the answer while the first is being tried, in a try that then fails.
    QVERIFY(QTest::qWaitFor([] { return g_inside.load(); }, kBoundMs));
    writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "C"), lesson.id, lesson.uuid));
    g_letGo = true;
    QVERIFY(writerIdle());
    QCOMPARE(resultsOf(lesson.round), QString("D01:C D02:A"));
}

void TestTavWriteBehind::commitRefusedAsBusyGivesTheLockBack()
{
    const Lesson lesson = openLesson();
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    LogCapture log;
    bool othersWrote = false;
    {
        // A program reading for longer than the writer's busy time-out: the writer's COMMIT is refused as busy.
        FileReader reader;
        QVERIFY(reader.isHeld());
        writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "A"), lesson.id, lesson.uuid));
        QVERIFY(QTest::qWaitFor([&log] { return log.contains("not in the file for now"); }, kBoundMs));
        QVERIFY2(log.contains("database is locked"), qPrintable(log.lines().join('\n')));
        QCOMPARE(writer->lastCause(), int(TavWriteCause::Busy));
        // Until the next try a second later, the writer holds no lock: another write of the program goes in.
        othersWrote = othersMayWrite();
    }
    QVERIFY(othersWrote);
    QVERIFY(writerIdle());
    QCOMPARE(resultsOf(lesson.round), QString("D01:A"));
    // Written since, the write's cause is gone: the end does not name it.
    QCOMPARE(writer->lastCause(), int(TavWriteCause::None));
}

void TestTavWriteBehind::connectionThatDidNotOpenIsOpenedAgain()
{
    const Lesson lesson = openLesson();
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    QVERIFY(writer->finish());
    LogCapture log;
    {
        // The writer's connection name is taken: its first opening fails.
        QSqlDatabase::addDatabase("QSQLITE", "tavWriteBehind");
        writer->hand(TavRoundWrites::result(answer(lesson.round, 1, "A"), lesson.id, lesson.uuid));
        QVERIFY(QTest::qWaitFor([&log] { return log.contains("not in the file for now"); }, kBoundMs));
        QVERIFY2(log.contains("name is in use"), qPrintable(log.lines().join('\n')));
    }
    QSqlDatabase::removeDatabase("tavWriteBehind");
    QVERIFY(writerIdle());
    QCOMPARE(resultsOf(lesson.round), QString("D01:A"));
}

void TestTavWriteBehind::lessonEndGoesInWholeOrNotAtAll_data()
{
    QTest::addColumn<QStringList>("refused");
    const QString answer = "before update of answer on TAV_InteractInfo";
    const QString round = "before update of endTime on TAV_InteractInfo";
    const QString end = "before update of endTime on TAV_ClassRecord";
    QTest::newRow("nothing refused") << QStringList();
    // Half an end would send the lesson without its round's answers, or with its round still open. The statements
    // after one that failed are not tried.
    QTest::newRow("every statement refused") << QStringList({ answer, round, end });
    QTest::newRow("its round cannot be ended") << QStringList({ round, end });
    QTest::newRow("its end time cannot be stored") << QStringList({ end });
}

// The end of a lesson the teacher has left: its statements stop at the first that fails and none of it stays; it
// goes in whole once the file takes it, and leaves the lesson now open on the screen alone.
void TestTavWriteBehind::lessonEndGoesInWholeOrNotAtAll()
{
    QFETCH(QStringList, refused);
    const Lesson lesson = openLesson();
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    writer->hand(TavRoundWrites::roundEnd(lesson.round, {}, "2026-01-05 08:02:00", lesson.id, lesson.uuid));
    QVERIFY(writerIdle());
    // The teacher has begun the next lesson; the round of the first is open, its right answer still to come.
    const Lesson next = openLesson();
    QVERIFY(
        runOutside("update TAV_InteractInfo set endTime = null, answer = '-1' where localRecordID = ?", { lesson.id }));
    for (int i = 0; i < refused.size(); ++i)
        QVERIFY(runOutside(
            QString("create trigger refuse%1 %2 begin select raise(abort, 'refused'); end").arg(i).arg(refused.at(i))));
    LogCapture log;
    QSignalSpy failed(writer, &TavWriteBehind::failed);
    writer->hand(TavLessonEndWrite::make(lesson.id, lesson.uuid, "数学-初二(1)班-202601050800", "2026-01-05 08:45:00"));
    const auto state = [&lesson] {
        return committedValue("select ifnull(l.endTime, '') || '|' || ifnull(l.recordName, '') || '|' || "
                              "ifnull(i.endTime, '') || '|' || i.answer from TAV_ClassRecord l join TAV_InteractInfo i "
                              "on i.localRecordID = l.localRecordID where l.localRecordID = ?",
                              { lesson.id })
            .toString();
    };
    if (!refused.isEmpty()) {
        QVERIFY(failed.wait(kBoundMs));
        QCOMPARE(state(), QString("|||-1"));
        for (int i = 0; i < refused.size(); ++i)
            QVERIFY(runOutside(QString("drop trigger refuse%1").arg(i)));
    }
    QVERIFY(writerIdle());
    QCOMPARE(state(), QString("2026-01-05 08:45:00|数学-初二(1)班-202601050800|2026-01-05 08:45:00|"));
    QCOMPARE(TAVMemInfo::getInstance()->currentRecord.localRecordID, next.id);
    QVERIFY(committedValue("select endTime from TAV_ClassRecord where localRecordID = ?", { next.id }).isNull());
    QVERIFY(committedValue("select endTime from TAV_InteractInfo where interactID = ?", { next.round }).isNull());
    QCOMPARE(log.count("****database error"), int(failed.size()));
}

int main(int argc, char* argv[])
{
    return DbTestSupport::runInPrivateDir(argc, argv, [](int c, char** v) {
        QApplication app(c, v);
        if (c == 6 && QByteArray(v[1]) == "--write-and-stall")
            return writeAndStall(QByteArray(v[2]).toInt(), QByteArray(v[3]).toInt(), QString::fromUtf8(v[4]), v[5]);
        TestTavWriteBehind test;
        return QTest::qExec(&test, c, v);
    });
}

#include "TestTavWriteBehind.moc"
