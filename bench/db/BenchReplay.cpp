// The start's replay of the record beside the database file (TAVSqlite.db.pending): the time from the opening of
// the file until every entry the record holds is in it, for records of 100, 1,000 and 10,000 rounds kept whole
// with 10 answers each, the entries of two lessons interleaved as two runs leave them, and the growth from 1,000 to
// 10,000. Then forged records, with right checksums: 10,000 alike rounds (the same times and students) of one
// lesson, into a file without them and again into the file that holds them; and the peak memory of reading records
// of about 60 MB of lines no screen makes (keys given twice, lines of tiny values, many small entries), beside the
// record's own size.
//
// Each replay starts as a start does (TAVDatabase::openLocalDb) and ends when the writer is idle; the rows are
// then counted, so that a figure of a replay that lost or doubled an entry fails.
//
// Run by hand: build/bench-bin/BenchReplay [--quick] [--rounds N]   (--quick: the sound records only; each sound
// record is replayed N times, 3 by default, and the median judged)

#include "BenchSupport.h"
#include "BenchVerdict.h"
#include "DbTestSupport.h"
#include "OwnFolder.h"
#include "PeakMemory.h"
#include "TAVDatabase.h"
#include "TavRecordFormat.h"
#include "TavRoundWrites.h"
#include "TavSideRecord.h"
#include "TavWriteBehind.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QUuid>

#include <cstdio>

namespace {

const int kAnswers = 10;
// Goals: 10,000 entries in the file within a second of the start; from 1,000 to 10,000 no faster growth than
// about linear (twelvefold); a forged record of 10,000 alike entries done within a few seconds, one of 60 MB, near
// the most a record may hold, within five; the peak of reading a forged record no more than a few MB beyond the
// record's size.
const double kTenThousandGoalMs = 1000;
const double kGrowthGoal = 12;
const double kForgedGoalMs = 3000;
const double kLargestForgedGoalMs = 5000;
const double kBeyondSizeGoalMiB = 8;
// A replay that has not ended by then is given up, and its figure fails.
const qint64 kGiveUpMs = 120000;

using Lesson = DbTestSupport::OpenedLesson;

QString timeAt(qint64 seconds)
{
    // On the calendar alone: making the records asks no time zone.
    static const QDateTime base(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
    return base.addSecs(seconds).toString("yyyy-MM-dd HH:mm:ss");
}

qint64 countOf(const QString& sql)
{
    const QVariant count = DbTestSupport::committedValue(sql);
    return count.isValid() ? count.toLongLong() : -1;
}

// Nothing runs on the file, and the record beside it is no longer the run's: the next opening is a start.
void stop()
{
    TavWriteBehind::getInstance()->finish();
    TAVDatabase::getInstance()->closeLocalDb();
}

// A database file with two lessons open, no record beside it, nothing running on it.
QList<Lesson> freshFile()
{
    DbTestSupport::endWrites();
    QList<Lesson> lessons;
    if (!DbTestSupport::freshDatabase())
        return lessons;
    for (int i = 0; i < 2; ++i)
        lessons.append(DbTestSupport::openLessonOf(101 + i));
    stop();
    return lessons;
}

// Round i of a lesson kept whole: a single choice of 30 s with the answers of 10 students. Alike rounds share
// their times and students.
TavWrite roundOf(const Lesson& lesson, int i, bool alike)
{
    const qint64 start = alike ? 0 : qint64(i) * 40;
    InteractInfoRow row { -1, lesson.id, 1, timeAt(start), timeAt(start + 30), "A", false, timeAt(start), "RF1" };
    QList<StuResultRow> results;
    for (int s = 1; s <= kAnswers; ++s)
        results.append({ 0, -1, QString("S%1").arg(s, 3, 10, QLatin1Char('0')), timeAt(start + 2 + s),
                         QString(QChar('A' + s % 4)), false });
    return TavRoundWrites::roundWhole(row, results, lesson.uuid, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

bool writeRecord(const QByteArray& text)
{
    QFile file(TavSideRecord::path());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QByteArray recordOf(const QList<TavWrite>& writes)
{
    QByteArray text = TavRecordFormat::header();
    quint64 seq = 1;
    for (const TavWrite& write : writes)
        text += TavRecordFormat::entryLine(write, seq++);
    return text;
}

// From the start's opening of the file until the writer is idle; -1 when it was not within kGiveUpMs.
double replayMs()
{
    TAVDatabase* database = TAVDatabase::getInstance();
    QElapsedTimer clock;
    clock.start();
    if (!database->openLocalDb())
        return -1;
    // The record is read back before anything waits in the writer.
    TavWriteBehind::getInstance()->readBack(int(kGiveUpMs));
    while (!TavWriteBehind::getInstance()->isIdle()) {
        if (clock.elapsed() > kGiveUpMs)
            return -1;
        QThread::usleep(200);
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    stop();
    return ms;
}

qint64 roundsInFile()
{
    return countOf("select count(*) from TAV_InteractInfo");
}

qint64 answersInFile()
{
    return countOf("select count(*) from TAV_StuResult");
}

// The replay of n sound rounds of two lessons, interleaved; false when they are not each in the file once.
double soundReplay(int n, bool* whole)
{
    const QList<Lesson> lessons = freshFile();
    QList<TavWrite> writes;
    for (int i = 0; i < n; ++i)
        writes.append(roundOf(lessons.at(i % 2), i / 2, false));
    if (lessons.size() != 2 || !writeRecord(recordOf(writes)))
        return -1;
    const double ms = replayMs();
    *whole = roundsInFile() == n && answersInFile() == qint64(n) * kAnswers;
    return ms;
}

// Lines of about size bytes each, with a right checksum, up to total bytes.
QByteArray forgedRecord(const std::function<QByteArray(int)>& json, qint64 total)
{
    QByteArray text = TavRecordFormat::header();
    for (int i = 0; text.size() < total; ++i) {
        const QByteArray body = json(i);
        text += QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex() + ' ' + body + '\n';
    }
    return text;
}

// The forged records of about 60 MB whose peak is measured, by name.
QStringList forgedNames()
{
    return { "keys given twice", "lines of tiny values", "quiz lines as long as a quiz's may be",
             "settling lines of millions", "many small entries" };
}

QByteArray forgedRecordNamed(const QString& name, const Lesson& lesson)
{
    const qint64 kForgedBytes = 60LL << 20;
    const QByteArray uuid = lesson.uuid.toUtf8();
    const QByteArray id = QByteArray::number(lesson.id);
    const auto envelope = [&](const QByteArray& data, const QByteArray& rest, int i) {
        return "{\"data\":" + data + rest + ",\"lesson\":" + id + ",\"seq\":" + QByteArray::number(i + 1)
            + ",\"uuid\":\"" + uuid + "\"}";
    };
    if (name == "keys given twice") {
        // An object given under one key 2,000 times over in each line of 100 KB: Qt's parser keeps each it drops.
        return forgedRecord(
            [&](int i) {
                QByteArray data = "{";
                for (int k = 0; k < 2000; ++k)
                    data += "\"endTime\":{\"a\":[1,2,3,4,5,6,7,8,9]},";
                return envelope(data + "\"name\":\"x\"}", ",\"kind\":\"lessonEnd\"", i);
            },
            kForgedBytes);
    }
    if (name == "lines of tiny values") {
        // Lines of 4 MB of empty objects, the most values a byte can hold.
        return forgedRecord(
            [&](int i) {
                QByteArray list = "[";
                while (list.size() < (4 << 20))
                    list += "{},";
                return envelope("{\"endTime\":\"2026-03-02 09:00:00\",\"results\":" + list + "{}]}",
                                ",\"kind\":\"roundEnd\",\"round\":1", i);
            },
            kForgedBytes);
    }
    if (name == "settling lines of millions") {
        // Lines of 4 MB settling one entry two million times over.
        return forgedRecord(
            [](int) {
                QByteArray seqs = "{\"settle\":[";
                while (seqs.size() < (4 << 20))
                    seqs += "1,";
                return seqs + "1]}";
            },
            kForgedBytes);
    }
    if (name == "quiz lines as long as a quiz's may be") {
        // As many objects as a line of that length may hold, each a key press of the quiz's one answer.
        return forgedRecord(
            [&](int i) {
                QByteArray history = "[";
                while (history.size() < (4 << 20) - 4096)
                    history += "{\"answer\":\"ABC\",\"answerTime\":\"\"},";
                history += "{}]";
                const QByteArray answer = "{\"answer\":\"A\",\"answerTime\":\"\",\"history\":" + history
                    + ",\"mcsn\":1,\"questionID\":\"Q1\",\"sn\":1,\"structID\":1,\"subQuestionID\":1}";
                return envelope("{\"endTime\":\"2026-03-02 09:00:00\",\"paperID\":\"P1\",\"startTime\":\"2026-03-02 "
                                "08:00:00\",\"students\":[{\"answers\":["
                                    + answer + "],\"dovaneID\":\"S1\",\"useTime\":60}]}",
                                ",\"kind\":\"quiz\"", i);
            },
            kForgedBytes);
    }
    // Sound entries, the smallest there are: answers to a round the file does not hold, each of another student.
    return forgedRecord(
        [&](int i) {
            const QByteArray student = QByteArray::number(i);
            return envelope("{\"createDate\":\"\",\"dovaneID\":\"" + student + "\",\"result\":\"A\"}",
                            ",\"key\":\"9/" + student + "\",\"kind\":\"result\",\"round\":9", i);
        },
        kForgedBytes);
}

// In a process of its own, so that nothing an earlier figure left counts: a start without a record, then one with
// the forged record, and how much more the second took at its peak. Prints "size peak ms".
int forgedChild(const QString& name)
{
    const QList<Lesson> lessons = freshFile();
    if (lessons.isEmpty())
        return 2;
    replayMs();
    const QByteArray record = forgedRecordNamed(name, lessons.first());
    if (!writeRecord(record))
        return 2;
    const qint64 size = record.size();
    PeakMemory::Growth growth;
    const double ms = replayMs();
    std::printf("%lld %lld %.0f\n", size, growth.bytes(), ms);
    return 0;
}

// The figures of a forged record, from a child process: false when it did not give them.
bool forgedFigures(const QString& name, qint64* size, qint64* peak, double* ms)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { "--forged", name });
    if (!child.waitForFinished(int(kGiveUpMs) * 2) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3)
        return false;
    *size = figures.at(0).toLongLong();
    *peak = figures.at(1).toLongLong();
    *ms = figures.at(2).toDouble();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (const int code = BenchOwnFolder::run(argv); code >= 0)
        return code;
    QCoreApplication app(argc, argv);
    BenchSupport::hideDebugLines();
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments.at(1) == "--forged")
        return forgedChild(arguments.at(2));
    const bool quick = arguments.contains("--quick");
    const int roundsAt = arguments.indexOf("--rounds");
    const int rounds = roundsAt < 0 ? 3 : qMax(1, arguments.value(roundsAt + 1).toInt());
    BenchVerdict verdict;

    QMap<int, double> sound;
    for (int n : { 100, 1000, 10000 }) {
        QVector<double> times;
        bool whole = true;
        for (int round = 0; round < rounds; ++round) {
            bool roundWhole = false;
            times.append(soundReplay(n, &roundWhole));
            whole = whole && roundWhole && times.last() >= 0;
        }
        sound[n] = BenchSupport::median(times);
        verdict.holds(QString("%1 sound rounds each in the file once").arg(n), whole, whole ? "yes" : "no");
        std::printf("  %d sound rounds of %d answers, two lessons interleaved: %.1f ms (median of %d)\n", n, kAnswers,
                    sound[n], rounds);
    }
    verdict.atMost("10,000 sound rounds, start to all in the file", sound[10000] < 0 ? 1e9 : sound[10000], "ms",
                   kTenThousandGoalMs, 1);
    verdict.atMost("growth from 1,000 to 10,000", sound[1000] > 0 ? sound[10000] / sound[1000] : 1e9, "x", kGrowthGoal,
                   1);
    if (quick)
        return verdict.finish();

    // 10,000 alike rounds: each finds the one alike before it in the file, the second time all of them.
    {
        const QList<Lesson> lessons = freshFile();
        QList<TavWrite> writes;
        for (int i = 0; i < 10000; ++i)
            writes.append(roundOf(lessons.first(), i, true));
        const QByteArray record = recordOf(writes);
        writeRecord(record);
        const double first = replayMs();
        const qint64 afterFirst = roundsInFile();
        writeRecord(record);
        const double again = replayMs();
        verdict.atMost("10,000 alike rounds, into a file without them", first < 0 ? 1e9 : first, "ms", kForgedGoalMs,
                       1);
        verdict.atMost("the same record again, every round in the file", again < 0 ? 1e9 : again, "ms", kForgedGoalMs,
                       1);
        verdict.holds("alike rounds each in the file once", afterFirst == 10000 && roundsInFile() == 10000,
                      QString("%1, then %2 rounds").arg(afterFirst).arg(roundsInFile()));
    }

    // The peak of a start that reads a forged record of about 60 MB, beyond the record's size and what a start
    // without it takes.
    for (const QString& name : forgedNames()) {
        qint64 size = 0;
        qint64 peak = 0;
        double ms = -1;
        const bool measured = forgedFigures(name, &size, &peak, &ms);
        std::printf("  %s: record %.1f MiB, peak %.1f MiB more than a start without it, replay %.0f ms\n",
                    qPrintable(name), double(size) / (1 << 20), double(peak) / (1 << 20), ms);
        verdict.atMost(QString("a forged record of %1, peak beyond its size").arg(name),
                       measured ? double(peak - size) / (1 << 20) : 1e9, "MiB", kBeyondSizeGoalMiB, 1);
        verdict.atMost(QString("a forged record of %1, done").arg(name), measured && ms >= 0 ? ms : 1e9, "ms",
                       kLargestForgedGoalMs, 0);
    }
    return verdict.finish();
}
