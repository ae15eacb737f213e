#include "WritesAtQuit.h"

#include "Singleton.h"
#include "TavWriteCause.h"
#include "TavWriteKinds.h"
#include "ZUTipDlg.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace WritesAtQuit {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("WritesAtQuit", text);
}

// What a write is to the teacher.
QString wordsOf(TavWrite::Kind kind)
{
    if (TavWriteKinds::of(kind).ofRound)
        return tr("课堂互动");
    switch (kind) {
    case TavWrite::Quiz:
        return tr("考试结果");
    case TavWrite::SignIn:
        return tr("签到");
    case TavWrite::SeatPlan:
        return tr("座位表");
    default:
        return tr("课程结束");
    }
}

void addOnce(QStringList* list, const QString& words)
{
    if (!list->contains(words))
        list->append(words);
}

void show(const Words& words)
{
    ZUTipDlg* box = ZUTipDlg::getInstance();
    // The one box may still be up (a question of the tool bar's exit).
    if (box->isVisible()) {
        ZUTipDlg::execApart(words.text, words.title, ZUTipDlg::Yes, 0);
        return;
    }
    box->setText(words.text, words.title);
    box->setButtons(ZUTipDlg::Yes, 0);
    box->exec();
}

} // namespace

void install(QCoreApplication* app)
{
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { finish(); });
}

bool finish()
{
    // The last window that closes meanwhile (a notice closing by itself) must not end the wait nor the box.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    TavWriteBehind* writer = TavWriteBehind::getInstance();
    if (writer->finish())
        return true;
    const QList<TavWriteBehind::Unwritten> left = writer->unwritten();
    qWarning() << "****at the program's end" << left.size() << "writes are not in the database file,"
               << (writer->recordedAll() ? "the next start writes them:" : "some of them are lost:");
    for (const QString& line : writer->describeUnwritten())
        qWarning().noquote() << "****" + line;
    const Words words = wordsFor(left, writer->lastCause());
    qWarning().noquote() << "****the teacher is told: " + words.text;
    show(words);
    return false;
}

void endNowIfWriterRuns(int exitCode, const std::function<void()>& beforeEnd)
{
    // A program that never made its writer leaves without one: none is made at its end.
    const TavWriteBehind* writer = TavSingleton<TavWriteBehind>::existing();
    if (!writer || !writer->isRunning())
        return;
    qWarning() << "****at the program's end a try of the writer is still under way: it is cut off, the next start "
                  "writes what of it is missing";
    if (beforeEnd)
        beforeEnd();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

Words wordsFor(const QList<TavWriteBehind::Unwritten>& left, int cause)
{
    QStringList recorded;
    QStringList lost;
    for (const TavWriteBehind::Unwritten& write : left) {
        addOnce(write.recorded ? &recorded : &lost, wordsOf(write.write.kind));
    }
    // Said once, as lost, when part of it is lost.
    for (const QString& what : qAsConst(lost))
        recorded.removeAll(what);
    if (recorded.isEmpty() && lost.isEmpty())
        return {};
    // No try failed, and still it is not in: a try the wait cut off, or writes it did not reach.
    const TavWriteCause::Cause why = cause == TavWriteCause::None ? TavWriteCause::Slow : TavWriteCause::Cause(cause);
    const QString separator = tr("、");
    QString text;
    if (!lost.isEmpty())
        text = tr("%1，%2未能保存，请联系管理员。").arg(TavWriteCause::text(why), lost.join(separator));
    if (!recorded.isEmpty()) {
        const QString kept = tr("%1尚未写入数据库，已保存在本机，下次启动时自动写入。").arg(recorded.join(separator));
        text = lost.isEmpty() ? TavWriteCause::text(why) + tr("，") + kept : text + QLatin1Char('\n') + kept;
    }
    return { lost.isEmpty() ? tr("提示") : tr("错误"), text };
}

} // namespace WritesAtQuit
