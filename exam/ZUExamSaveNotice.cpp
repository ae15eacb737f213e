/*
 * Registers, once per lesson, a notice for quiz writes the database file could not take at once.
 * The handler logs the lesson, the cause and where the results are kept, then shows a self-closing
 * box for kSeconds seconds worded by text().
 */
#include "ZUExamSaveNotice.h"

#include "Singleton.h"
#include "TavWriteCause.h"
#include "TavWriteNotice.h"
#include "ZUTAVAutoMsg.h"

#include <QtDebug>

ZUExamSaveNotice* ZUExamSaveNotice::getInstance()
{
    return TavSingleton<ZUExamSaveNotice>::instance();
}

ZUExamSaveNotice::ZUExamSaveNotice()
{
    new TavWriteNotice(
        { TavWrite::Quiz }, TavWriteNotice::PerLesson,
        [](TavWrite::Kind, int localRecordID, int cause, bool recorded) {
            qWarning().noquote() << QStringLiteral("****the quizzes of lesson %1 wait for the file (%2), %3")
                                        .arg(localRecordID)
                                        .arg(TavWriteCause::text(TavWriteCause::Cause(cause)))
                                        .arg(recorded ? QStringLiteral("recorded beside it")
                                                      : QStringLiteral("in memory only"));
            ZUTAVAutoMsg::getInstance()->showMessage(tr("信息提示"), text(cause, recorded), kSeconds, true);
            return true;
        },
        this);
}

QString ZUExamSaveNotice::text(int cause, bool recorded)
{
    const auto why = TavWriteCause::Cause(cause);
    // The two wordings differ on whether quitting the program before the write loses the results.
    const QString kept = recorded
        ? tr("考试结果已保留，文件可以写入后会自动保存，无需重新考试。")
        : tr("考试结果只保留在运行中的程序里，也无法暂存到磁盘上；文件可以写入后会自动保存，在此之前请不要退出程序，"
             "否则结果将会丢失。");
    // Three lines: the cause with a fixed sentence, what is kept, then the advice for that cause.
    return tr("%1，本次考试的结果暂未写入数据库。\n%2\n%3。")
        .arg(TavWriteCause::text(why), kept, TavWriteCause::advice(why));
}
