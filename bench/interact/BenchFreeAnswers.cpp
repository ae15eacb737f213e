// A single-choice interaction of a class of N on a classroom screen, as a teacher runs it: the answering panel
// with the answered and unanswered lists slid in, every keypad pressing once through the simulated receiver,
// which hands the answers on at its real pace (one a delivery pass of 10 ms). Reports per answer the interface
// thread's CPU time with everything counted, from the first answer until the screen has settled after the last
// one (its names drawn, the running animation at its steady pace), and beside it
// the queued calls (median, p99), painting, timers and layout; then the time from the last press to the last
// name drawn against the keypad road's own bound. It runs on a laptop's hard disk, every fsync 20 ms slower
// (--fsync-delay MS, 0 for the disk as it is), and reports the time the interface thread waits for the disk while
// the answers arrive and until their last write is due, and how long the teacher's stop holds the interface
// thread. Ten rounds, each marked in its list and the next started at once while the program's own writer writes
// that mark: how many start without their row, how many marks reach the file, how long a start holds. With the
// file held by another program: the stop and the next start, the longest the interface stood still meanwhile, a
// random pick's click, and last the program's end, which waits a bounded time for the writes that keep failing. CPU
// figures move with the machine's load: after every round the same thread paints a fixed reference (a styled table into
// an image), and the verdict reads the figure in units of that reference, converted to a quiet machine's milliseconds
// by the reference's quiet cost. Every figure with a goal is printed beside it with PASS or FAIL.
//   bench/on-xvfb.sh build/bench-bin/bench-free-answers [--fsync-delay MS] [--rounds R] [N ...]
//                                                       (default: 20 ms, 3 rounds of 60, 200, 600)
//   bench/on-xvfb.sh build/bench-bin/bench-free-answers --reference   (the reference's cost alone)
//   bench/on-xvfb.sh build/bench-bin/bench-free-answers --screenshot FILE [N]   (the screen halfway through a burst
//                                                                                of N, default 60; no figures)

#include "BenchSupport.h"
#include "InterfaceClock.h"
#include "InterfaceWatch.h"
#include "OwnFolder.h"
#include "Rf21xSimulator.h"
#include "SlowDisk.h"
#include "TAVDatabase.h"
#include "TAVMemInfo.h"
#include "TAV_ClassRecord.h"
#include "TavWriteBehind.h"
#include "TimedApplication.h"
#include "ZUFreeActBar.h"
#include "ZUFreeActBar_left.h"
#include "ZUFreeActBar_right.h"
#include "ZUFreeStuList.h"
#include "ZUHdManager.h"
#include "ZURF228ReceiverThread.h"
#include "ZURf228Api.h"
#include "ZUTAVAnswerList.h"
#include "ZUTAVAnswerListItem.h"
#include "ZUTAVRandomStu.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

const double kPassMs = 10.0;
const double kGoalMs = 1.0;
const int kSettleMs = 100;
const QList<int> kGoalSizes = { 60, 200, 600 };
const int kDiskGoalSize = 60;
const double kDiskGoalMs = 50.0;
// The stop hands the round's end to the writer thread: the interface goes on at once.
const double kStopGoalMs = 50.0;
// The start of a round waits a moment (80 ms) for a lock another program holds, then goes on without its row;
// a random pick's click waits no longer than that beyond its own showing and storing.
const double kLockedStartGoalMs = 100.0;
// The next round's start right after a marked round, on a laptop's disk: the program's own writer steps aside
// within one try (the mark, a commit of a few fsyncs), then the start's own commit.
const double kMarkedStartGoalMs = 250.0;
const int kMarkedRounds = 10;
// The longest the interface thread stands still while another program holds the file, the quit included.
const double kStillGoalMs = 1000.0;
// A quit waits for the writes that keep failing no longer than the writer's designed bound, and this beyond it.
const double kQuitSlackMs = 500.0;
// The reference's CPU time on the build machine (the least of 25 under a load of 28 on 8 cores: quiet, it costs
// less, so the corrected figures err on the high side), the scale of the load-corrected figures.
const double kReferenceQuietMs = 26.7;
// Answers are kept within a second of their arrival: the disk wait is counted until then.
const int kKeptWithinMs = 1000;
QTextStream out(stdout);
QString screenshot; // saved halfway through the next burst, when named

void useClass(int n)
{
    TAVMemInfo* mem = TAVMemInfo::getInstance();
    mem->studentMap.clear();
    mem->studentList.clear();
    mem->snMap.clear();
    for (int i = 1; i <= n; ++i) {
        StudentInfoRow s;
        s.dovaneID = QString("D%1").arg(i, 4, 10, QLatin1Char('0'));
        s.name = QString("学生%1").arg(i);
        s.sn = QString::number(i);
        mem->snMap.insert(s.sn, s.dovaneID);
        mem->studentMap.insert(s.dovaneID, s);
        mem->studentList.append(s);
    }
}

// The class of n, and an answering round begun on the interaction bar as the teacher begins one.
ZUFreeActBar* startAnswering(int n)
{
    useClass(n);
    ZUFreeActBar* bar = ZUFreeActBar::getInstance();
    bar->onCenterButton(false);
    ZUFreeActBar_right::getInstance()->simpleSelA_clicked();
    return bar;
}

// Keypads 1 to n press key(i), and the keypad road delivers them; false when not all came in time.
bool classAnswers(int n, const std::function<QByteArray(int)>& key)
{
    int arrived = 0;
    QObject counter;
    QObject::connect(ZUHdManager::getInstance(), &ZUHdManager::sendStudentData, &counter,
                     [&arrived](StudentInfo) { ++arrived; });
    for (int i = 1; i <= n; ++i)
        Rf21xSimulator::instance()->pushKey(i, key(i));
    return InterfaceClock::waitFor([&] { return arrived == n; }, int(n * kPassMs * 3) + 5000);
}

// Notes when the name lists were last painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const InterfaceClock::Clock& clock)
        : m_clock(clock)
    {
        for (QAbstractItemView* table :
             { ZUFreeStuList::getInstance()->answeredTable(), ZUFreeStuList::getInstance()->unansweredTable() })
            table->viewport()->installEventFilter(this);
    }
    ~PaintWatch() override
    {
        for (QAbstractItemView* table :
             { ZUFreeStuList::getInstance()->answeredTable(), ZUFreeStuList::getInstance()->unansweredTable() })
            table->viewport()->removeEventFilter(this);
    }
    qint64 lastPaintNs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            lastPaintNs = m_clock.wallNs();
        return QObject::eventFilter(watched, e);
    }

private:
    const InterfaceClock::Clock& m_clock;
};

// Results of the interaction in the file (with orLater, also of every later one), read on a connection of the
// benchmark's own.
int keptResults(int interactID, bool orLater = false)
{
    int kept = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-read");
        db.setDatabaseName(TAVDatabase::databasePath());
        QSqlQuery q(db);
        const QString where = QString(orLater ? " where interactID >= %1" : " where interactID = %1").arg(interactID);
        if (db.open() && q.exec("select count(*) from TAV_StuResult" + where) && q.next())
            kept = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("bench-read");
    return kept;
}

// The right answers in the file of the interactions after the id, in order, read on a connection of the
// benchmark's own; with lastOnly, the last interaction's id alone.
QStringList answersAfter(int interactID, bool lastOnly = false)
{
    QStringList answers;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-answers");
        db.setDatabaseName(TAVDatabase::databasePath());
        QSqlQuery q(db);
        const QString sql = lastOnly ? "select coalesce(max(interactID), 0) from TAV_InteractInfo"
                                     : QString("select answer from TAV_InteractInfo where interactID > %1 order by "
                                               "interactID")
                                           .arg(interactID);
        if (db.open() && q.exec(sql)) {
            while (q.next())
                answers << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("bench-answers");
    return answers;
}

// Notes the longest time the interface thread waited for the disk within one event.
class DiskTimedApplication : public TimedApplication
{
public:
    using TimedApplication::TimedApplication;

    bool notify(QObject* receiver, QEvent* e) override
    {
        const qint64 before = m_depth == 0 ? SlowDisk::mainThreadWaitNs() : 0;
        ++m_depth;
        const bool done = TimedApplication::notify(receiver, e);
        --m_depth;
        if (m_depth == 0)
            longestDiskWaitNs = qMax(longestDiskWaitNs, SlowDisk::mainThreadWaitNs() - before);
        return done;
    }

    qint64 longestDiskWaitNs = 0;

private:
    int m_depth = 0;
};

struct Round
{
    bool complete = false;
    double cpuMs = 0; // everything counted, per answer
    double callMedianMs = 0;
    double callP99Ms = 0;
    double paintMs = 0;
    double timerMs = 0;
    double layoutMs = 0;
    double repaints = 0; // windows repainted per answer
    double shownMs = 0; // last press to the last name drawn
    double diskWaitMs = 0; // the interface thread's, from the first answer until the last is kept
    double longestDiskWaitMs = 0; // of those, within one event
    double stopDiskWaitMs = 0;
    double stopMs = 0; // the interface thread inside the stop, wall time
    double referenceMs = 0; // the reference painted right after the round, CPU time
    double correctedCpuMs = 0; // cpuMs in reference units, as milliseconds on a quiet machine
    int kept = 0; // results in the file a second after the last answer
};

const char* verdict(bool pass)
{
    return pass ? "PASS" : "FAIL";
}

// CPU time of the interface thread painting a fixed styled table into an image, the same work every time.
double referenceCpuMs()
{
    static QTableWidget* const table = [] {
        auto* t = new QTableWidget(30, 4);
        t->setStyleSheet("QTableWidget { background: #ffffff; font: 16px; } QTableWidget::item { padding: 4px; "
                         "border-bottom: 1px solid #dddddd; }");
        for (int r = 0; r < 30; ++r) {
            for (int c = 0; c < 4; ++c)
                t->setItem(r, c, new QTableWidgetItem(QString("学生%1 %2").arg(r).arg(c)));
        }
        t->resize(600, 900);
        return t;
    }();
    QImage image(table->size(), QImage::Format_ARGB32_Premultiplied);
    const qint64 before = InterfaceClock::threadCpuNs();
    for (int i = 0; i < 5; ++i)
        table->render(&image);
    return (InterfaceClock::threadCpuNs() - before) / 1e6;
}

Round runBurst(DiskTimedApplication& app, int n)
{
    Round round;
    ZUFreeActBar* bar = startAnswering(n);
    // The teacher slides the lists in; answers start once the start animation has given way to the running one.
    ZUFreeActBar_left::getInstance()->on_stujionBtn_clicked();
    InterfaceClock::runFor(1500);

    QVector<double> perCall;
    perCall.reserve(n);
    int arrived = 0;
    InterfaceClock::Clock clock;
    PaintWatch paints(clock);
    QObject counter; // connected after the screens, so it runs last for each answer
    QObject::connect(ZUHdManager::getInstance(), &ZUHdManager::sendStudentData, &counter, [&](StudentInfo) {
        perCall.append(app.callNs / 1e6);
        app.callNs = 0;
        if (++arrived == n / 2 && !screenshot.isEmpty()) {
            InterfaceClock::runFor(50);
            out << (InterfaceClock::saveScreen(screenshot) ? "saved " : "could not save ") << screenshot << "\n";
            screenshot.clear();
        }
    });
    for (int i = 1; i <= n; ++i)
        Rf21xSimulator::instance()->pushKey(i, QByteArray(1, "ABCD"[i % 4]));
    app.resetCounts();
    app.timing = true;
    const qint64 diskBefore = SlowDisk::mainThreadWaitNs();
    app.longestDiskWaitNs = 0;
    clock.start();
    const bool all = InterfaceClock::waitFor([&] { return arrived == n; }, int(n * kPassMs * 3) + 5000);
    const qint64 lastArrival = clock.wallNs();
    // The last answer's repaint is due within a few ms; what runs meanwhile is the screen's steady state.
    InterfaceClock::runFor(kSettleMs);
    const qint64 cpuNs = clock.cpuNs();
    app.timing = false;
    InterfaceClock::runFor(kKeptWithinMs - kSettleMs);
    const qint64 diskWhileArriving = SlowDisk::mainThreadWaitNs() - diskBefore;
    const qint64 longestDiskWait = app.longestDiskWaitNs;
    const int kept = keptResults(ZUFreeActBar_left::getInstance()->interaction().interactID);

    const qint64 diskBeforeStop = SlowDisk::mainThreadWaitNs();
    QElapsedTimer stopClock;
    stopClock.start();
    ZUFreeActBar_left::getInstance()->stopRound();
    const qint64 stopNs = stopClock.nsecsElapsed();
    const qint64 diskAtStop = SlowDisk::mainThreadWaitNs() - diskBeforeStop;
    const bool counted = ZUFreeActBar_left::getInstance()->answeredCountText() == QString::number(n)
        && ZUFreeStuList::getInstance()->answeredCount() == n;
    bar->onCenterButton(false);
    bar->onCenterButton(false);
    if (!all || !counted) {
        out << "N=" << n << ": " << arrived << " answers arrived, " << (counted ? "" : "not ") << "all counted\n";
        return round;
    }
    round.complete = true;
    round.cpuMs = cpuNs / 1e6 / n;
    round.callMedianMs = BenchSupport::percentile(perCall, 0.5);
    round.callP99Ms = BenchSupport::percentile(perCall, 0.99);
    round.paintMs = app.paintNs / 1e6 / n;
    round.timerMs = app.timerNs / 1e6 / n;
    round.layoutMs = app.layoutNs / 1e6 / n;
    round.repaints = double(app.repaints) / n;
    // The presses all go in at the start: the last one leaves the receiver n - 1 passes later at best. The lists
    // scroll, so the last name may fall outside them: then the last one painted counts.
    round.shownMs = qMax(paints.lastPaintNs, lastArrival) / 1e6;
    round.diskWaitMs = diskWhileArriving / 1e6;
    round.longestDiskWaitMs = longestDiskWait / 1e6;
    round.stopDiskWaitMs = diskAtStop / 1e6;
    round.stopMs = stopNs / 1e6;
    round.kept = kept;
    // In turns with the round, under the same load.
    round.referenceMs = referenceCpuMs();
    round.correctedCpuMs = round.cpuMs / round.referenceMs * kReferenceQuietMs;
    return round;
}

// Another program holds the file (BEGIN EXCLUSIVE) from before the answers until well past every busy time-out:
// how long the stop and the next round's start hold the interface thread, and whether both rounds are in the
// file once it lets go.
struct LockedRound
{
    bool complete = false;
    double stopMs = 0; // the longer of the two stops
    double startMs = 0;
    double stillMs = 0; // the longest the interface thread stood still while the file was held
    int kept = 0; // results of both rounds in the file after the lock
};

LockedRound runLockedRound(int n)
{
    LockedRound round;
    ZUFreeActBar* bar = startAnswering(n);
    ZUFreeActBar_left* panel = ZUFreeActBar_left::getInstance();
    InterfaceClock::runFor(1500);
    const int first = panel->interaction().interactID;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "bench-other");
        other.setDatabaseName(TAVDatabase::databasePath());
        QSqlQuery lock(other);
        if (!other.open() || !lock.exec("BEGIN EXCLUSIVE"))
            return round;
        QElapsedTimer held;
        held.start();
        InterfaceWatch watch;
        const bool all = classAnswers(n, [](int i) { return QByteArray(1, "ABCD"[i % 4]); });
        QElapsedTimer clock;
        clock.start();
        panel->stopRound();
        round.stopMs = clock.nsecsElapsed() / 1e6;
        clock.restart();
        panel->on_start_clicked();
        round.startMs = clock.nsecsElapsed() / 1e6;
        const bool again = classAnswers(5, [](int) { return QByteArray("B"); });
        clock.restart();
        panel->stopRound();
        round.stopMs = qMax(round.stopMs, clock.nsecsElapsed() / 1e6);
        InterfaceClock::waitFor([&held] { return held.elapsed() > 6000; }, 10000);
        round.stillMs = watch.longestGapMs();
        lock.exec("ROLLBACK");
        lock.finish();
        other.close();
        round.complete = all && again;
    }
    QSqlDatabase::removeDatabase("bench-other");
    // Both rounds go in once the file is free: the writer tries again every second.
    InterfaceClock::waitFor([&] { return keptResults(first) == n && keptResults(first, true) == n + 5; }, 10000);
    round.kept = keptResults(first, true);
    bar->onCenterButton(false);
    bar->onCenterButton(false);
    return round;
}

// Rounds one after the other as a teacher runs them: the class answers, the teacher stops, marks the right answer in
// the list and at once starts the next round, while the program's own writer writes that mark. How many rounds
// started without their row, how many marks reached the file, and the longest a next start held the interface
// thread.
struct MarkedRounds
{
    bool complete = false;
    int withoutRow = 0;
    int marksKept = 0;
    double longestStartMs = 0;
};

MarkedRounds runMarkedRounds(int n)
{
    MarkedRounds result;
    const int before = answersAfter(0, true).value(0).toInt();
    ZUFreeActBar* bar = startAnswering(n);
    ZUFreeActBar_left* panel = ZUFreeActBar_left::getInstance();
    ZUTAVAnswerList* list = ZUTAVAnswerList::getInstance();
    QStringList marks;
    bool all = true;
    for (int r = 0; r < kMarkedRounds && all; ++r) {
        if (r > 0) {
            QElapsedTimer clock;
            clock.start();
            panel->on_start_clicked();
            result.longestStartMs = qMax(result.longestStartMs, clock.nsecsElapsed() / 1e6);
        }
        result.withoutRow += panel->interaction().interactID == -1 ? 1 : 0;
        const QString mark = r % 2 ? "A" : "B";
        all = classAnswers(n, [&mark](int i) { return (i % 3 ? mark : QString("C")).toLatin1(); });
        panel->stopRound();
        panel->on_list_clicked();
        for (ZUTAVAnswerListItem* row : list->rows()) {
            if (row->optionText() == mark)
                row->on_ZUTAVStatisticalTableItemDialog_clicked();
        }
        all = all && list->rightAnswer() == mark;
        marks << mark;
    }
    bar->onCenterButton(false); // closes the last round, its mark with it
    all = all && InterfaceClock::waitFor([] { return TavWriteBehind::getInstance()->isIdle(); }, 10000);
    const QStringList stored = answersAfter(before);
    for (int r = 0; r < marks.size() && r < stored.size(); ++r)
        result.marksKept += stored.at(r) == marks.at(r) ? 1 : 0;
    result.complete = all && marks.size() == kMarkedRounds;
    bar->onCenterButton(false);
    return result;
}

// Takes the file as another program does (BEGIN EXCLUSIVE) on a connection of the benchmark's own while it lives.
class HeldFile
{
public:
    HeldFile()
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "bench-holder");
        other.setDatabaseName(TAVDatabase::databasePath());
        m_held = other.open() && QSqlQuery(other).exec("BEGIN EXCLUSIVE");
    }
    ~HeldFile()
    {
        {
            QSqlDatabase other = QSqlDatabase::database("bench-holder", false);
            QSqlQuery(other).exec("ROLLBACK");
            other.close();
        }
        QSqlDatabase::removeDatabase("bench-holder");
    }
    bool isHeld() const { return m_held; }

private:
    bool m_held = false;
};

// A random pick clicked while another program holds the file, in turns with one on a free file: how long each
// click holds the interface thread (the drawing's animation shortened to a millisecond, so that the figures are
// the pick's showing and storing), and whether the held pick is in the file once the other program lets go.
struct LockedPick
{
    bool complete = false;
    double freeMs = 0;
    double heldMs = 0;
    bool kept = false;
};

LockedPick runLockedRandomPick(int n)
{
    LockedPick pick;
    useClass(n);
    ZUFreeActBar* bar = ZUFreeActBar::getInstance();
    bar->onCenterButton(false);
    ZUTAVRandomStu::getInstance()->setIntervals(1, 1);
    // The first pick builds the window; the next ones are timed.
    ZUFreeActBar_right::getInstance()->randomA_clicked();
    InterfaceClock::runFor(500);
    QElapsedTimer clock;
    clock.start();
    ZUFreeActBar_right::getInstance()->randomA_clicked();
    pick.freeMs = clock.nsecsElapsed() / 1e6;
    InterfaceClock::runFor(500);
    const int before = keptResults(0, true);
    {
        HeldFile held;
        if (!held.isHeld())
            return pick;
        clock.restart();
        ZUFreeActBar_right::getInstance()->randomA_clicked();
        pick.heldMs = clock.nsecsElapsed() / 1e6;
        InterfaceClock::runFor(1500);
    }
    pick.kept = InterfaceClock::waitFor([before] { return keptResults(0, true) == before + 1; }, 10000);
    pick.complete = true;
    bar->onCenterButton(false);
    return pick;
}

// The program quits while another program holds the file and a round's results wait for it: how long the quit
// takes and the longest the interface thread stood still meanwhile. Last, for the writer is stopped after it.
struct HeldQuit
{
    bool complete = false;
    double quitMs = 0;
    double stillMs = 0;
    bool written = true; // the quit said it wrote everything (it cannot, the file being held)
};

HeldQuit runQuitWhileHeld(int n)
{
    HeldQuit quit;
    startAnswering(n);
    ZUFreeActBar_left* panel = ZUFreeActBar_left::getInstance();
    InterfaceClock::runFor(500);
    HeldFile held;
    if (!held.isHeld())
        return quit;
    const bool all = classAnswers(n, [](int i) { return QByteArray(1, "ABCD"[i % 4]); });
    panel->stopRound();
    InterfaceWatch watch;
    QElapsedTimer clock;
    clock.start();
    quit.written = TavWriteBehind::getInstance()->finish();
    quit.quitMs = clock.nsecsElapsed() / 1e6;
    quit.stillMs = watch.longestGapMs();
    quit.complete = all;
    return quit;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!InterfaceClock::hasDisplay(out, argv[0]))
        return 2;
    int fsyncDelayMs = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--fsync-delay") == 0)
            fsyncDelayMs = atoi(argv[i + 1]);
    }
    if (const int code = BenchOwnFolder::run(argv); code >= 0)
        return code;
    SlowDisk::runSlowed(argv, fsyncDelayMs);
    DiskTimedApplication app(argc, argv);
    if (!InterfaceClock::readyToMeasure(out))
        return 2;
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--fsync-delay"))
        args = args.mid(2);
    if (fsyncDelayMs > 0 && !SlowDisk::active()) {
        out << "the slowed fsync (libtav-slow-fsync.so beside the benchmark) could not be preloaded\n";
        return 2;
    }
    int rounds = 3;
    if (args.value(0) == QLatin1String("--reference")) {
        // The reference alone, to set its quiet cost on a quiet machine.
        QVector<double> costs;
        for (int i = 0; i < 25; ++i)
            costs << referenceCpuMs();
        out << QString("reference: median %1 ms, least %2 ms CPU, load %3\n")
                   .arg(BenchSupport::median(costs), 0, 'f', 3)
                   .arg(*std::min_element(costs.begin(), costs.end()), 0, 'f', 3)
                   .arg(BenchSupport::loadAverage());
        return 0;
    }
    if (args.value(0) == QLatin1String("--rounds")) {
        rounds = qMax(1, args.value(1).toInt());
        args = args.mid(2);
    } else if (args.value(0) == QLatin1String("--screenshot")) {
        screenshot = args.value(1);
        rounds = 1;
        args = args.mid(2, 1);
    }
    QTemporaryDir dir;
    qputenv("TAV_RF21X_SOCKET", dir.filePath("rf21x.sock").toUtf8());

    // A database of its own beside the benchmark.
    QFile::remove(TAVDatabase::databasePath());
    if (!TAVDatabase::getInstance()->createDb() || !TAVDatabase::getInstance()->openLocalDb()) {
        out << "the database did not open\n";
        return 1;
    }
    // The lesson the rounds belong to: every write names it.
    {
        QSqlDatabase db = TAVDatabase::getInstance()->getDbCon();
        ClassRecordRow lesson;
        lesson.creator = "bench";
        TAV_ClassRecord::getInstance()->insertClassRecord(db, lesson);
        TAVDatabase::getInstance()->closeDbCon(db);
    }
    TAVMemInfo* mem = TAVMemInfo::getInstance();
    mem->configMap = { { "TimeLimit", "600" }, { "DoNotShowUnAnswer", "0" } };

    ZURf228Api* api = ZURf228Api::getInstance();
    api->initDevice();
    if (!api->isConnected()) {
        out << "the simulated receiver did not open\n";
        return 1;
    }
    const int pauseMs = ZURF228ReceiverThread::getInstance()->pauseMs();
    out << "answering panel with its lists, screen " << QGuiApplication::primaryScreen()->size().width() << " x "
        << QGuiApplication::primaryScreen()->size().height() << ", intake pause " << pauseMs << " ms, delivery pass "
        << kPassMs << " ms, " << rounds << " rounds (medians), every fsync " << (fsyncDelayMs > 0 ? fsyncDelayMs : 0)
        << " ms slower, load " << BenchSupport::loadAverage() << "\n";
    out.flush();

    ZUFreeActBar::getInstance()->showFreeBar();
    QList<int> sizes;
    for (const QString& arg : qAsConst(args))
        sizes << arg.toInt();
    if (sizes.isEmpty())
        sizes = { 60, 200, 600 };
    if (!screenshot.isEmpty()) {
        const Round round = runBurst(app, sizes.first());
        QFile::remove(TAVDatabase::databasePath());
        return round.complete ? 0 : 1;
    }
    QMap<int, double> cpuBySize;
    QMap<int, double> correctedBySize;
    QMap<int, double> diskWaitBySize;
    QMap<int, double> stopBySize;
    for (int n : qAsConst(sizes)) {
        if (n <= 0)
            continue;
        QVector<Round> done;
        for (int r = 0; r < rounds; ++r) {
            const Round round = runBurst(app, n);
            if (!round.complete)
                return 1;
            done << round;
        }
        const double cpu = BenchSupport::medianOf(done, &Round::cpuMs);
        const double shown = BenchSupport::medianOf(done, &Round::shownMs);
        const double bound = (n - 1) * qMax(double(pauseMs), kPassMs);
        cpuBySize.insert(n, cpu);
        correctedBySize.insert(n, BenchSupport::medianOf(done, &Round::correctedCpuMs));
        diskWaitBySize.insert(n, BenchSupport::medianOf(done, &Round::diskWaitMs));
        // The longest of the rounds: the teacher feels each stop.
        double stop = 0;
        for (const Round& r : done)
            stop = qMax(stop, r.stopMs);
        stopBySize.insert(n, stop);
        out << QString("N=%1  interface CPU per answer, everything counted: %2 ms\n"
                       "       queued calls median %3 ms, p99 %4 ms; per answer painting %5 ms, timers %6 ms, "
                       "layout %7 ms; %11 window repaints\n"
                       "       last press to the lists last painted %8 ms, keypad road bound %9 ms, ratio %10\n"
                       "       interface thread waiting for the disk while the answers arrive and are kept: %12 ms, "
                       "longest in one event %13 ms; at the stop %14 ms\n"
                       "       in the file a second after the last answer: %15 of %1 (the fewest of the rounds)\n"
                       "       reference painted in turns: %16 ms CPU (quiet %17 ms); per answer in quiet ms: %18 "
                       "(goal below %19 ms: %20)\n"
                       "       the stop holds the interface thread %21 ms, the longest of the rounds (goal below "
                       "%22 ms: %23)\n")
                   .arg(n)
                   .arg(cpu, 0, 'f', 3)
                   .arg(BenchSupport::medianOf(done, &Round::callMedianMs), 0, 'f', 3)
                   .arg(BenchSupport::medianOf(done, &Round::callP99Ms), 0, 'f', 3)
                   .arg(BenchSupport::medianOf(done, &Round::paintMs), 0, 'f', 3)
                   .arg(BenchSupport::medianOf(done, &Round::timerMs), 0, 'f', 3)
                   .arg(BenchSupport::medianOf(done, &Round::layoutMs), 0, 'f', 3)
                   .arg(shown, 0, 'f', 1)
                   .arg(bound, 0, 'f', 1)
                   .arg(shown / bound, 0, 'f', 3)
                   .arg(BenchSupport::medianOf(done, &Round::repaints), 0, 'f', 2)
                   .arg(diskWaitBySize.value(n), 0, 'f', 1)
                   .arg(BenchSupport::medianOf(done, &Round::longestDiskWaitMs), 0, 'f', 1)
                   .arg(BenchSupport::medianOf(done, &Round::stopDiskWaitMs), 0, 'f', 1)
                   .arg(std::min_element(done.begin(), done.end(),
                                         [](const Round& a, const Round& b) { return a.kept < b.kept; })
                            ->kept)
                   .arg(BenchSupport::medianOf(done, &Round::referenceMs), 0, 'f', 2)
                   .arg(kReferenceQuietMs, 0, 'f', 2)
                   .arg(correctedBySize.value(n), 0, 'f', 3)
                   .arg(kGoalMs, 0, 'f', 1)
                   .arg(kGoalSizes.contains(n) ? verdict(correctedBySize.value(n) < kGoalMs) : "no goal at this size")
                   .arg(stop, 0, 'f', 1)
                   .arg(kStopGoalMs, 0, 'f', 0)
                   .arg(verdict(stop < kStopGoalMs));
        out.flush();
    }
    bool pass = true;
    for (int n : kGoalSizes) {
        if (!correctedBySize.contains(n))
            continue;
        const bool met = correctedBySize.value(n) < kGoalMs;
        pass = pass && met;
        out << QString("goal: below %1 ms of a quiet machine's interface CPU per answer for %2 students: %3 ms "
                       "(as measured under this load %4 ms): %5\n")
                   .arg(kGoalMs, 0, 'f', 1)
                   .arg(n)
                   .arg(correctedBySize.value(n), 0, 'f', 3)
                   .arg(cpuBySize.value(n), 0, 'f', 3)
                   .arg(verdict(met));
    }
    for (auto it = stopBySize.constBegin(); it != stopBySize.constEnd(); ++it) {
        const bool met = it.value() < kStopGoalMs;
        pass = pass && met;
        out << QString("goal: the stop of %1 students holds the interface thread below %2 ms, every fsync %3 ms "
                       "slower: %4 ms: %5\n")
                   .arg(it.key())
                   .arg(kStopGoalMs, 0, 'f', 0)
                   .arg(SlowDisk::active() ? fsyncDelayMs : 0)
                   .arg(it.value(), 0, 'f', 1)
                   .arg(verdict(met));
    }
    if (diskWaitBySize.contains(kDiskGoalSize) && SlowDisk::active()) {
        const bool met = diskWaitBySize.value(kDiskGoalSize) < kDiskGoalMs;
        pass = pass && met;
        out << QString("goal: the interface thread waits below %1 ms for the disk while %2 answers arrive, every fsync "
                       "%3 ms slower: %4 ms: %5\n")
                   .arg(kDiskGoalMs, 0, 'f', 0)
                   .arg(kDiskGoalSize)
                   .arg(fsyncDelayMs)
                   .arg(diskWaitBySize.value(kDiskGoalSize), 0, 'f', 1)
                   .arg(verdict(met));
    }
    if (sizes.contains(kDiskGoalSize)) {
        const MarkedRounds marked = runMarkedRounds(kDiskGoalSize);
        const bool markedMet = marked.complete && marked.withoutRow == 0 && marked.marksKept == kMarkedRounds
            && marked.longestStartMs < kMarkedStartGoalMs;
        pass = pass && markedMet;
        out << QString("%1 rounds of %2 answers, each marked and the next started at once, every fsync %3 ms slower: "
                       "%4 started without their row (goal 0), %5 of %1 marks in the file (goal all), the longest "
                       "next start held the interface thread %6 ms (goal below %7 ms): %8\n")
                   .arg(kMarkedRounds)
                   .arg(kDiskGoalSize)
                   .arg(SlowDisk::active() ? fsyncDelayMs : 0)
                   .arg(marked.withoutRow)
                   .arg(marked.marksKept)
                   .arg(marked.longestStartMs, 0, 'f', 1)
                   .arg(kMarkedStartGoalMs, 0, 'f', 0)
                   .arg(verdict(markedMet));

        const LockedRound locked = runLockedRound(kDiskGoalSize);
        const bool met = locked.complete && locked.stopMs < kStopGoalMs && locked.startMs < kLockedStartGoalMs
            && locked.stillMs < kStillGoalMs && locked.kept == kDiskGoalSize + 5;
        pass = pass && met;
        out << QString("another program holds the file 6 s from before %1 answers: the stop holds the interface "
                       "thread %2 ms (goal below %3 ms), the next round's start %4 ms (goal below %5 ms), the "
                       "interface stood still at most %9 ms (goal below %10 ms); in the file after: %6 of %7 "
                       "results: %8\n")
                   .arg(kDiskGoalSize)
                   .arg(locked.stopMs, 0, 'f', 1)
                   .arg(kStopGoalMs, 0, 'f', 0)
                   .arg(locked.startMs, 0, 'f', 1)
                   .arg(kLockedStartGoalMs, 0, 'f', 0)
                   .arg(locked.kept)
                   .arg(kDiskGoalSize + 5)
                   .arg(verdict(met))
                   .arg(locked.stillMs, 0, 'f', 0)
                   .arg(kStillGoalMs, 0, 'f', 0);

        const LockedPick pick = runLockedRandomPick(kDiskGoalSize);
        const bool pickMet = pick.complete && pick.heldMs - pick.freeMs < kLockedStartGoalMs && pick.kept;
        pass = pass && pickMet;
        out << QString("another program holds the file: a random pick's click holds the interface thread %1 ms, "
                       "%2 ms on a free file just before, %3 ms more (goal below %4 ms more); the pick in the file "
                       "after: %5: %6\n")
                   .arg(pick.heldMs, 0, 'f', 1)
                   .arg(pick.freeMs, 0, 'f', 1)
                   .arg(pick.heldMs - pick.freeMs, 0, 'f', 1)
                   .arg(kLockedStartGoalMs, 0, 'f', 0)
                   .arg(pick.kept ? "yes" : "no")
                   .arg(verdict(pickMet));

        // Last: the writer is stopped after it.
        const HeldQuit quit = runQuitWhileHeld(kDiskGoalSize);
        const double bound = TavWriteBehind::kFinishMs + kQuitSlackMs;
        const bool quitMet = quit.complete && !quit.written && quit.quitMs <= bound && quit.stillMs < kStillGoalMs;
        pass = pass && quitMet;
        out << QString("another program holds the file while %1 results wait: the quit takes %2 ms (goal at most "
                       "%3 ms, the writer's bound and %4 ms), the interface stood still at most %5 ms meanwhile (goal "
                       "below %6 ms), the quit %7 the results unwritten: %8\n")
                   .arg(kDiskGoalSize)
                   .arg(quit.quitMs, 0, 'f', 0)
                   .arg(bound, 0, 'f', 0)
                   .arg(kQuitSlackMs, 0, 'f', 0)
                   .arg(quit.stillMs, 0, 'f', 0)
                   .arg(kStillGoalMs, 0, 'f', 0)
                   .arg(quit.written ? "did not say" : "said")
                   .arg(verdict(quitMet));
    }
    out << "verdict: " << verdict(pass) << "\n";
    out << "load " << BenchSupport::loadAverage() << "\n";
    QFile::remove(TAVDatabase::databasePath());
    return pass ? 0 : 1;
}
