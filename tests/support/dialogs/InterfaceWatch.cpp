/*
 * Watches the interface thread from within whatever event loop runs. InterfaceWatch's timer
 * records the longest gap between ticks and each newly seen modal window, and closes that window
 * when allowed. NoticeWatch filters all application events and counts shows of notice labels that
 * hold its text.
 */
#include "InterfaceWatch.h"

#include "ZUTAVAutoMsg.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWidget>

InterfaceWatch::InterfaceWatch(const std::function<void()>& eachTick, const std::function<bool()>& closeModalsWhen)
    : m_eachTick(eachTick)
    , m_closeModalsWhen(closeModalsWhen)
{
    connect(&m_tick, &QTimer::timeout, this, &InterfaceWatch::tick);
    m_sinceTick.start();
    m_tick.start(kTickMs);
}

void InterfaceWatch::tick()
{
    // restart() returns the time since the last tick and starts the timer anew, so a stalled loop
    // shows up as one long gap.
    m_longestGapMs = qMax(m_longestGapMs, m_sinceTick.restart());
    QWidget* modal = QApplication::activeModalWidget();
    // Entered once per appearance, so a window that stays up over many ticks adds nothing more.
    if (modal && modal != m_lastModal) {
        QString seen = QString::fromLatin1(modal->metaObject()->className());
        if (const auto* text = modal->findChild<QLabel*>(QStringLiteral("textLabel")))
            seen += QStringLiteral(" \"") + text->text() + QLatin1Char('"');
        m_modals << seen;
    }
    m_lastModal = modal;
    // With no condition given, every modal is closed on the tick that finds it.
    if (modal && (!m_closeModalsWhen || m_closeModalsWhen())) {
        modal->close();
        // Cleared so that the same window, if it comes up again, is recorded anew.
        m_lastModal = nullptr;
    }
    if (m_eachTick)
        m_eachTick();
}

namespace {

// A text label of the notice window: the first notice's, or one of a notice shown beside it.
bool isNoticeText(const QObject* object)
{
    const auto* label = qobject_cast<const QLabel*>(object);
    return label && label->window() == ZUTAVAutoMsg::getInstance()
        && (label->objectName() == QLatin1String("textLabel") || label->objectName() == QLatin1String("moreTextLabel"));
}

} // namespace

NoticeWatch::NoticeWatch(const QString& text, Seen seen)
    : m_text(text)
    , m_seen(seen)
{
    ZUTAVAutoMsg::getInstance();
    qApp->installEventFilter(this);
}

NoticeWatch::~NoticeWatch()
{
    qApp->removeEventFilter(this);
}

bool NoticeWatch::isShown() const
{
    const ZUTAVAutoMsg* notice = ZUTAVAutoMsg::getInstance();
    if (!notice->isVisible())
        return false;
    for (const QLabel* label : notice->findChildren<QLabel*>()) {
        if (isNoticeText(label) && label->isVisible() && label->text().contains(m_text))
            return true;
    }
    return false;
}

bool NoticeWatch::eventFilter(QObject* watched, QEvent* e)
{
    // Each label shows as the window comes up, and a label of its own as a notice comes beside one up already.
    if (e->type() == QEvent::Show && isNoticeText(watched) && static_cast<QLabel*>(watched)->text().contains(m_text)) {
        ++m_count;
        ZUTAVAutoMsg* notice = ZUTAVAutoMsg::getInstance();
        if (notice->isModal())
            ++m_modalCount;
        // The hide is queued so that it runs after this show event has finished.
        if (m_seen == Close)
            QMetaObject::invokeMethod(notice, "hide", Qt::QueuedConnection);
    }
    // The event is never consumed, so the label still shows.
    return QObject::eventFilter(watched, e);
}
