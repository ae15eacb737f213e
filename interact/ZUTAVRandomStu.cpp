/*
 * Draws one student at random from the students held in memory, with a rolling animation. pick()
 * loads the pool, starts the roll timer, shows the window and blocks in a local event loop.
 * timeout() flashes random names for a fixed number of ticks, then settles on one, stores its ID
 * and starts the close countdown. close_timeout() hides the window and ends the loop, so pick()
 * returns that ID. showName() reuses the result look and countdown for a name chosen elsewhere,
 * without a draw.
 */
#include "ZUTAVRandomStu.h"

#include "CodeTool.h"
#include "TAVMemInfo.h"
#include "ZUInputWindowGuard.h"
#include "ZUSound.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QTime>

namespace {
const char* const kRolling = "font: 58px \"微软雅黑\";color: rgb(85, 85, 85);";
const char* const kResult = "font: 58px \"微软雅黑\";color: rgb(57, 186, 96);";
} // namespace

ZUTAVRandomStu::ZUTAVRandomStu()
    : m_random(quint32(QTime(0, 0).secsTo(QTime::currentTime())))
{
    setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + "/Resources/images/TAV.ico"));
    setWindowTitle("TAV");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    setObjectName("ZUTAVRandomStuBar");
    setFixedSize(620, 280);
    auto* frame = new QWidget(this);
    frame->setObjectName("randomStuWidget");
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet("#randomStuWidget{border-image: url(images:interactBar/randombg.png);}");
    frame->setGeometry(rect());
    m_name = new QLabel(tr("学生名称"), frame);
    m_name->setObjectName("stuNameLabel");
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setGeometry(90, 40, 440, 190);
    CodeTool::centerOnDesktop(this);
    connect(&m_rollTimer, &QTimer::timeout, this, &ZUTAVRandomStu::timeout);
    connect(&m_closeTimer, &QTimer::timeout, this, &ZUTAVRandomStu::close_timeout);
}

void ZUTAVRandomStu::setIntervals(int rollMs, int closeMs)
{
    m_rollMs = rollMs;
    m_closeMs = closeMs;
}

QString ZUTAVRandomStu::shownName() const
{
    return m_name->text();
}

QString ZUTAVRandomStu::pick()
{
    m_pool = TAVMemInfo::getInstance()->studentMap.values().toVector();
    m_poolSize = m_pool.size();
    m_pickedId.clear();
    // An empty pool returns an empty ID without showing the window, so timeout() never draws from
    // zero students.
    if (m_poolSize == 0)
        return QString();
    // Twenty ticks flash names and the twenty-first settles, so with rollMs 100 the result comes
    // after about 2.1 s.
    m_rollTicks = 20;
    // A rush winner's countdown still running would close the window before the draw.
    m_closeTimer.stop();
    m_rollTimer.start(m_rollMs);
    m_name->setStyleSheet(kRolling);
    // The teacher's clicks while the names roll are dropped: held back, they would reach the menu once the pick
    // is over and start another one.
    ZUInputWindowGuard input(this);
    show();
    m_loop.exec(input.loopFlags());
    return m_pickedId;
}

void ZUTAVRandomStu::timeout()
{
    // A fresh index is drawn on every tick, including the last, so the winner need not be the last
    // name flashed.
    const int index = int(m_random.bounded(quint32(m_poolSize)));
    if (m_rollTicks > 0) {
        --m_rollTicks;
        m_name->setText(m_pool.at(index).name);
        ZUSound::getInstance()->playRandomSelection();
        return;
    }
    ZUSound::getInstance()->playBindingSuc();
    m_rollTimer.stop();
    m_pickedId = m_pool.at(index).dovaneID;
    m_name->setText(m_pool.at(index).name);
    m_name->setStyleSheet(kResult);
    startClosing();
}

void ZUTAVRandomStu::startClosing()
{
    // Two ticks are skipped and the third closes, so with closeMs 1000 the window hides about 3 s
    // after the result.
    m_closeTicks = 2;
    m_closeTimer.start(m_closeMs);
}

void ZUTAVRandomStu::close_timeout()
{
    if (m_closeTicks > 0) {
        --m_closeTicks;
        return;
    }
    m_closeTimer.stop();
    hide();
    // Ending the loop lets pick() return; m_pickedId is empty if the draw never settled.
    m_loop.exit(0);
}

// Leaves m_pickedId untouched, so the name shown here is never returned by pick().
void ZUTAVRandomStu::showName(const QString& name)
{
    m_name->setText(name);
    m_name->setStyleSheet(kResult);
    startClosing();
    show();
}
