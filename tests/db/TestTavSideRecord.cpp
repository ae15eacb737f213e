#include "DbTestSupport.h"
#include "FullDisk.h"
#include "PeakMemory.h"
#include "TAVDatabase.h"
#include "TavLessonEndWrite.h"
#include "TavQuizWrite.h"
#include "TavRecordFormat.h"
#include "TavRoundWrites.h"
#include "TavSeatPlanWrite.h"
#include "TavSideRecord.h"
#include "TavSignInWrite.h"
#include "TavWriteKinds.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace DbTestSupport;

namespace {

const QString kUuid = QStringLiteral("{00000000-0000-0000-0000-000000000007}");

TavWrite answerOf(const QString& student, const QString& answer)
{
    return TavRoundWrites::result({ 0, 5, student, "2026-01-05 08:01:00", answer, false }, 7, kUuid);
}

TavWrite endOf(const QString& name, int lesson = 7)
{
    return TavLessonEndWrite::make(lesson, kUuid, name, "2026-01-05 08:45:00");
}

TavWrite quizOf()
{
    QuizRows rows;
    rows.quiz = { 0, 7, "2026-01-05 08:00:00", "2026-01-05 08:10:00", "P1", 0 };
    return TavQuizWrite::make(rows, kUuid);
}

// A round of lesson 7 kept whole: a minute from 08:00, without answers.
TavWrite roundOf()
{
    InteractInfoRow row {
        -1, 7, 1, "2026-01-05 08:00:00", "2026-01-05 08:01:00", "-1", false, "2026-01-05 08:00:00", ""
    };
    return TavRoundWrites::roundWhole(row, {}, kUuid, "t1");
}

TavWrite signInOf()
{
    SignInfoRow row;
    row.localRecordID = 7;
    row.startTime = row.createDate = "2026-01-05 08:20:00";
    row.endTime = "2026-01-05 08:21:00";
    return TavSignInWrite::make(row, {}, kUuid);
}

QJsonObject answerAt(const QString& student, const QString& time)
{
    return { { "dovaneID", student }, { "result", "A" }, { "createDate", time } };
}

// A student of a quiz with one answer at time.
QJsonArray quizStudent(int useTime, const QString& time)
{
    const QJsonObject answer { { "answer", "A" }, { "answerTime", time },     { "subQuestionID", 1 },
                               { "sn", 1 },       { "questionID", "Q1" },     { "structID", 1 },
                               { "mcsn", 1 },     { "history", QJsonArray() } };
    return { QJsonObject { { "dovaneID", "S01" }, { "useTime", useTime }, { "answers", QJsonArray { answer } } } };
}

QStringList whatCameBack(const QList<TavWrite>& writes)
{
    QStringList back;
    for (const TavWrite& w : writes)
        back << TavWriteKinds::name(w.kind) + ':'
                + (w.kind == TavWrite::LessonEnd ? w.data.value("name").toString() : w.data.value("result").toString());
    return back;
}

// The entries of the record as written, the room after them left out.
QByteArray recordText()
{
    QFile file(TavSideRecord::path());
    file.open(QIODevice::ReadOnly);
    const QByteArray all = file.readAll();
    const int room = all.indexOf('\0');
    return room == -1 ? all : all.left(room);
}

void writeRecord(const QByteArray& text)
{
    QFile file(TavSideRecord::path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), qint64(text.size()));
}

QByteArray lineOf(const QByteArray& json)
{
    return QCryptographicHash::hash(json, QCryptographicHash::Md5).toHex() + ' ' + json + '\n';
}

// An entry's JSON with one field of its data changed, under a right checksum: forged, not damaged.
QByteArray forged(const TavWrite& write, const QString& field, const QJsonValue& value)
{
    const QByteArray line = TavRecordFormat::entryLine(write, 5);
    QJsonObject entry = QJsonDocument::fromJson(line.mid(line.indexOf(' ') + 1)).object();
    QJsonObject data = entry.value("data").toObject();
    data.insert(field, value);
    entry.insert("data", data);
    return lineOf(QJsonDocument(entry).toJson(QJsonDocument::Compact));
}

QStringList setAsideFiles()
{
    return QDir(QCoreApplication::applicationDirPath()).entryList({ "*.set-aside-*" }, QDir::AllEntries | QDir::System);
}

} // namespace

// The record of the writes not yet in the file: what comes back at the next start, and what never does.
class TestTavSideRecord : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void recordedWritesComeBackInOrderUntilSettled();
    void lineThatIsNotAnEntryIsSetAsideAndTheRestKept_data();
    void lineThatIsNotAnEntryIsSetAsideAndTheRestKept();
    void whatIsNoRecordOfItsOwnIsSetAsideUntouched_data();
    void whatIsNoRecordOfItsOwnIsSetAsideUntouched();
    void recordShortenedUnderTheProgramTakesItsEntriesAgain();
    void recordTakesEntriesOnAFullDisk();
    void recordGoesAtTheEndOnlyWhenNothingIsLeft();
    void listOfAnEarlierVersionIsDropped();
};

void TestTavSideRecord::init()
{
    QFile::remove(TavSideRecord::path());
    TavSideRecord::getInstance()->load();
}

void TestTavSideRecord::cleanup()
{
    TavSideRecord::getInstance()->close();
    QFile::remove(TavSideRecord::path());
    for (const QString& name : setAsideFiles()) {
        const QString path = QCoreApplication::applicationDirPath() + "/" + name;
        if (!QFile::remove(path))
            QDir(path).removeRecursively();
    }
}

void TestTavSideRecord::recordedWritesComeBackInOrderUntilSettled()
{
    TavSideRecord* record = TavSideRecord::getInstance();
    QList<quint64> first;
    QVERIFY(record->add({ answerOf("D01", "A"), endOf("数学"), quizOf() }, &first));
    QCOMPARE(first.size(), 3);
    // The student's newer answer, recorded later, takes the place of the older one.
    QList<quint64> newer;
    QVERIFY(record->add({ answerOf("D01", "C") }, &newer));
    QVERIFY(record->settle({ first.at(2) }));
    QCOMPARE(record->pendingCount(), 3);

    const TavReplay replay = record->load();
    const QList<TavWrite> back = replay.writes();
    QCOMPARE(whatCameBack(back), QStringList({ "result:C", "lessonEnd:数学" }));
    QCOMPARE(back.at(0).round, 5);
    QCOMPARE(back.at(0).localRecordID, 7);
    QCOMPARE(back.at(0).lessonUUID, kUuid);
    // Whatever comes back may be in the file already.
    QVERIFY(back.at(0).maybeWritten);
    // Written anew with one entry each.
    QCOMPARE(recordText().count('\n'), 3);
    QCOMPARE(record->pendingCount(), 2);

    QVERIFY(record->settle({ replay.seqAt(0), replay.seqAt(1) }));
    QCOMPARE(record->load().size(), 0);
}

void TestTavSideRecord::lineThatIsNotAnEntryIsSetAsideAndTheRestKept_data()
{
    QTest::addColumn<QByteArray>("line");
    const QByteArray entry = TavRecordFormat::entryLine(endOf("x"), 5);
    const QByteArray json = entry.mid(entry.indexOf(' ') + 1).chopped(1);
    QByteArray broken = entry;
    broken[3] = broken[3] == 'a' ? 'b' : 'a';
    QTest::newRow("checksum does not fit") << broken;
    QTest::newRow("no checksum") << json + '\n';
    QTest::newRow("not JSON") << lineOf("{\"seq\":5,");
    QTest::newRow("no kind") << lineOf(QByteArray(json).replace("\"kind\":\"lessonEnd\",", ""));
    QTest::newRow("a kind of no write") << lineOf(QByteArray(json).replace("lessonEnd", "dropTables"));
    QTest::newRow("seq is text") << lineOf(QByteArray(json).replace("\"seq\":5", "\"seq\":\"5\""));
    QTest::newRow("lesson not whole") << lineOf(QByteArray(json).replace("\"lesson\":7", "\"lesson\":7.5"));
    QTest::newRow("a round for a write of no round")
        << lineOf(QByteArray(json).replace("\"lesson\":7", "\"lesson\":7,\"round\":3"));
    QJsonObject listed = QJsonDocument::fromJson(json).object();
    listed.insert("data", QJsonArray { 1 });
    QTest::newRow("data not an object") << lineOf(QJsonDocument(listed).toJson(QJsonDocument::Compact));
    QTest::newRow("settles what is not a seq") << lineOf(R"({"settle":["1"]})");
    // Forged with a right checksum: each field within its shape, beyond what the screens ever make.
    QTest::newRow("a lesson name of 210,000 characters") << forged(endOf("x"), "name", QString(210000, u'课'));
    QTest::newRow("a lesson that ends in no time") << forged(endOf("x"), "endTime", "2026-13-45 99:99:99");
    QTest::newRow("a keypad answer of 5,000 digits") << forged(answerOf("D01", "A"), "result", QString(5000, '9'));
    QTest::newRow("a student of no id") << forged(answerOf("D01", "A"), "dovaneID", "");
    QTest::newRow("a seat plan of 2,000,000,000 x 2,000,000,000")
        << forged(TavSeatPlanWrite::make(3, 1, 1, {}, 7, kUuid), "rows", 2000000000);
    QTest::newRow("a seat outside its plan")
        << forged(TavSeatPlanWrite::make(3, 1, 1, {}, 7, kUuid), "seats",
                  QJsonArray { QJsonObject { { "dovaneID", "D01" }, { "row", 5 }, { "col", -1 } } });
    QTest::newRow("a number beyond any integer") << lineOf(QByteArray(json).replace("\"lesson\":7", "\"lesson\":1e40"));
    QTest::newRow("a seat plan of 1e40 rows") << forged(TavSeatPlanWrite::make(3, 1, 1, {}, 7, kUuid), "rows", 1e40);
    // Each field in bounds, the fields together not what a screen makes.
    const TavWrite end = TavRoundWrites::roundEnd(5, {}, "2026-01-05 08:02:00", 7, kUuid);
    QTest::newRow("the same keypad twice in a round") << forged(
        end, "results", QJsonArray { answerAt("D01", "2026-01-05 08:01:00"), answerAt("D01", "2026-01-05 08:01:30") });
    QTest::newRow("an answer after its round's end")
        << forged(end, "results", QJsonArray { answerAt("D01", "2026-01-05 10:02:00") });
    QTest::newRow("an answer a month before its round")
        << forged(roundOf(), "results", QJsonArray { answerAt("D01", "2025-12-05 08:00:30") });
    QTest::newRow("a student signed in a day after the sign-in ended")
        << forged(signInOf(), "students",
                  QJsonArray { QJsonObject { { "dovaneID", "D01" }, { "time", "2026-01-06 08:21:00" } } });
    QTest::newRow("a student signed in in 2030")
        << forged(signInOf(), "students",
                  QJsonArray { QJsonObject { { "dovaneID", "D01" }, { "time", "2030-01-05 08:20:30" } } });
    QTest::newRow("a quiz answer a year after its quiz")
        << forged(quizOf(), "students", quizStudent(60, "2027-01-05 08:05:00"));
    QTest::newRow("a student's time of a day in a quiz of ten minutes")
        << forged(quizOf(), "students", quizStudent(86400, "2026-01-05 08:05:00"));
    QTest::newRow("a quiz of a week") << forged(quizOf(), "endTime", "2026-01-12 08:10:00");
    // Shapes no entry has, refused before the parser sees them.
    const QByteArray data = "{\"endTime\":\"2026-01-05 08:45:00\",\"name\":\"x\"}";
    QTest::newRow("a key given twice") << lineOf(
        QByteArray(json).replace(data, "{\"endTime\":\"2026-01-05 08:45:00\",\"name\":\"x\",\"name\":\"y\"}"));
    // Qt's parser keeps every object it drops for a key given again, for as long as the process lives: here one for
    // each of 120,000 students.
    const QByteArray quiz = TavRecordFormat::entryLine(quizOf(), 5);
    QByteArray students = "\"students\":[";
    for (int i = 0; i < 120000; ++i)
        students
            += "{\"dovaneID\":{\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\":\"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\"},"
               "\"dovaneID\":\"S1\",\"useTime\":0},";
    students.chop(1);
    QTest::newRow("an object given under one key, 120,000 times over")
        << lineOf(quiz.mid(quiz.indexOf(' ') + 1).chopped(1).replace("\"students\":[", students));
    QTest::newRow("a key that is no word") << lineOf(QByteArray(json).replace("\"name\"", "\"na\\u006de\""));
    QTest::newRow("nested deeper than an entry")
        << lineOf(QByteArray(json).replace("\"name\":\"x\"", "\"name\":\"x\",\"more\":[[[[[[[[1]]]]]]]]"));
    QTest::newRow("longer than an entry of its kind") << lineOf(
        QByteArray(json).replace("\"name\":\"x\"", "\"name\":\"x\",\"more\":\"" + QByteArray(300000, 'x') + "\""));
    QByteArray empty = "[";
    for (int i = 0; i < 300000; ++i)
        empty += "{},";
    QTest::newRow("more values than an entry of its length holds")
        << lineOf(QByteArray(json).replace("\"name\":\"x\"", "\"name\":\"x\",\"more\":" + empty + "{}]"));
    // A power cut during an append: the record ends there.
    QTest::newRow("cut short by a kill") << entry.left(30);
}

void TestTavSideRecord::lineThatIsNotAnEntryIsSetAsideAndTheRestKept()
{
    QFETCH(QByteArray, line);
    // A line without its end is the last one a kill or a power cut left: the record ends in it.
    const bool cutShort = !line.endsWith('\n');
    TavSideRecord* record = TavSideRecord::getInstance();
    record->close();
    const QByteArray before = TavRecordFormat::entryLine(endOf("before"), 1);
    const QByteArray after = TavRecordFormat::entryLine(endOf("after", 8), 2);
    writeRecord(TavRecordFormat::header() + before + (cutShort ? after + line : line + after));

    LogCapture log;
    PeakMemory::Growth growth;
    const QList<TavWrite> back = record->load().writes();
    // However forged, a line costs the start no more than a few MB beyond its own size.
    QVERIFY2(growth.bytes() < line.size() + (8 << 20), qPrintable(growth.describe()));
    QCOMPARE(whatCameBack(back), QStringList({ "lessonEnd:before", "lessonEnd:after" }));
    // One line says what was set aside, and where the record as it was is kept; a line cut short is only told.
    QCOMPARE(log.count("****"), 1);
    QVERIFY2(log.contains(cutShort ? "cut short" : "set aside"), qPrintable(log.lines().join('\n')));
    QCOMPARE(setAsideFiles().size(), cutShort ? 0 : 1);
    // Entries added now come after those kept.
    QList<quint64> seqs;
    QVERIFY(record->add({ endOf("later", 9) }, &seqs));
    QCOMPARE(seqs, QList<quint64>({ 3 }));
    QCOMPARE(whatCameBack(record->load().writes()),
             QStringList({ "lessonEnd:before", "lessonEnd:after", "lessonEnd:later" }));
}

void TestTavSideRecord::whatIsNoRecordOfItsOwnIsSetAsideUntouched_data()
{
    QTest::addColumn<QString>("standing");
    // Planted in a program folder every user may write to.
    QTest::newRow("a link to nowhere") << "dangling link";
    QTest::newRow("a link to a file outside that begins as the record does") << "link";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("another shape") << "text";
    QTest::newRow("a record of 100 MB") << "huge";
}

// Whatever stands at the record's name is never followed nor written: it is moved aside, a record of its own made
// in its place, and the start goes on at once.
void TestTavSideRecord::whatIsNoRecordOfItsOwnIsSetAsideUntouched()
{
    QFETCH(QString, standing);
    TavSideRecord* record = TavSideRecord::getInstance();
    record->close();
    QFile::remove(TavSideRecord::path());
    QTemporaryDir outside;
    const QString target = outside.filePath("target");
    const QByteArray entry = TavRecordFormat::entryLine(endOf("x"), 1);
    if (standing == "link") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TavRecordFormat::header() + entry + "the owner's own line\n");
    }
    if (standing.endsWith("link"))
        QVERIFY(QFile::link(target, TavSideRecord::path()));
    else if (standing == "folder")
        QVERIFY(QDir().mkpath(TavSideRecord::path()));
    else if (standing == "text")
        writeRecord("something else\n" + entry);
    else if (standing == "huge") {
        writeRecord(TavRecordFormat::header());
        QVERIFY(QFile::resize(TavSideRecord::path(), 100 * 1024 * 1024));
    }
    const QByteArray outsideBefore = whatStandsAt(target);

    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(record->load().isEmpty());
    // A moment, not a read of 100 MB: a hang's bound only.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(log.count("****"), 1);
    QVERIFY2(log.contains("set aside"), qPrintable(log.lines().join('\n')));
    QCOMPARE(setAsideFiles().size(), 1);
    QCOMPARE(whatStandsAt(target), outsideBefore);
    // A record of its own takes entries, and nothing outside the program folder changes.
    QList<quint64> seqs;
    QVERIFY(record->add({ endOf("mine") }, &seqs));
    struct stat info;
    QCOMPARE(::lstat(QFile::encodeName(TavSideRecord::path()).constData(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(whatStandsAt(target), outsideBefore);
    QCOMPARE(whatCameBack(record->load().writes()), QStringList({ "lessonEnd:mine" }));
}

// Cut to nothing by another program while writes wait: the program lives on and records them again.
void TestTavSideRecord::recordShortenedUnderTheProgramTakesItsEntriesAgain()
{
    TavSideRecord* record = TavSideRecord::getInstance();
    QList<quint64> seqs;
    QVERIFY(record->add({ endOf("first") }, &seqs));
    QVERIFY(::truncate(QFile::encodeName(TavSideRecord::path()).constData(), 0) == 0);
    QVERIFY(!record->isWhole());
    QCOMPARE(record->pendingCount(), 0);
    QVERIFY(record->add({ endOf("again") }, &seqs));
    QVERIFY(record->isWhole());
    QCOMPARE(whatCameBack(record->load().writes()), QStringList({ "lessonEnd:again" }));
}

void TestTavSideRecord::recordTakesEntriesOnAFullDisk()
{
    TavSideRecord* record = TavSideRecord::getInstance();
    // The room is held on the disk from the start.
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(TavSideRecord::path()).constData(), &info), 0);
    QVERIFY2(qint64(info.st_blocks) * 512 >= TavSideRecord::kRoomBytes, "no room held on the disk");

    QList<quint64> seqs;
    {
        FullDisk full;
        QVERIFY(full.isFull());
        QVERIFY(record->add({ answerOf("D01", "A"), endOf("full") }, &seqs));
        QVERIFY(record->settle({ seqs.at(0) }));
    }
    QCOMPARE(whatCameBack(record->load().writes()), QStringList({ "lessonEnd:full" }));
}

void TestTavSideRecord::recordGoesAtTheEndOnlyWhenNothingIsLeft()
{
    TavSideRecord* record = TavSideRecord::getInstance();
    QList<quint64> seqs;
    QVERIFY(record->add({ endOf("x") }, &seqs));
    record->close();
    QVERIFY(QFile::exists(TavSideRecord::path()));
    QCOMPARE(record->load().size(), 1);
    QVERIFY(record->settle(seqs));
    record->close();
    QVERIFY(!QFile::exists(TavSideRecord::path()));
}

void TestTavSideRecord::listOfAnEarlierVersionIsDropped()
{
    const QString legacy = TAVDatabase::databasePath() + ".unended";
    writeRecord(QByteArray());
    QFile file(legacy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("12\n13\n");
    file.close();
    LogCapture log;
    TavSideRecord::getInstance()->load();
    QVERIFY(!QFile::exists(legacy));
    QVERIFY(log.contains("12 13"));
}

TAV_DB_TEST_MAIN(TestTavSideRecord)
#include "TestTavSideRecord.moc"
