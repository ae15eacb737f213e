#include "ZUTAVAutoMsg.h"

#include "Singleton.h"
#include "ZURichText.h"
#include "ui_ZUTAVAutoMsg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace {

// Room left between the notice and a window it stands beside, and the screen's edge.
const int kGap = 12;
// A plain text's lines are as wide as they are written up to this; a longer one wraps.
const int kLineWidth = 600;

void showIn(QLabel* label, const QString& text, Qt::TextFormat format)
{
    label->setTextFormat(format);
    // A prompt of the program's own keeps its lines as written, so the box grows to show it whole.
    label->setWordWrap(format == Qt::PlainText);
    label->setText(text);
    int width = 0;
    if (format == Qt::PlainText) {
        label->ensurePolished();
        for (const QString& line : text.split(QLatin1Char('\n')))
            width = qMax(width, label->fontMetrics().horizontalAdvance(line) + 1);
    }
    // Otherwise a wrapped text takes the box's least width, and breaks its lines in the middle of a phrase.
    label->setMinimumWidth(qMin(width, kLineWidth));
}

// A window of the program a notice steps aside from: one shown, neither minimized nor a tooltip or a popup menu.
bool standsBeside(const QWidget* window)
{
    if (!window->isWindow() || !window->isVisible() || window->isMinimized())
        return false;
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip;
}

// The windows of the program a notice should not cover: a window over most of the screen (a quiz, the sign-in)
// leaves no room beside it, and the notice stands over it in the middle, as it always has.
QList<QRect> windowsBeside(const QWidget* notice, const QRect& area)
{
    QList<QRect> windows;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window == notice || !standsBeside(window))
            continue;
        const QRect frame = window->frameGeometry();
        if (frame.width() * 10 >= area.width() * 9 && frame.height() * 10 >= area.height() * 9)
            continue;
        windows.append(frame);
    }
    return windows;
}

} // namespace

ZUTAVAutoMsg* ZUTAVAutoMsg::getInstance()
{
    return TavSingleton<ZUTAVAutoMsg>::instance();
}

ZUTAVAutoMsg::ZUTAVAutoMsg()
    : ZUTAVDialogBase(nullptr)
    , ui(new Ui::ZUTAVAutoMsg)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The teacher goes on typing where he was (the password after a log-out).
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/images/TAV.ico")));
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ZUTAVAutoMsg::timeout);
    connect(this, &ZUTAVDialogBase::dlgMove, this, [this] {
        if (pastDragDistance(QCursor::pos()))
            m_movedByTeacher = true;
    });
    // Windows that come up together (the tool bar back and a box over it) move the notice once.
    m_placeSoon.setSingleShot(true);
    m_placeSoon.setInterval(0);
    connect(&m_placeSoon, &QTimer::timeout, this, [this] {
        if (isVisible() && !m_passing.isEmpty())
            place();
    });
    reset();
}

ZUTAVAutoMsg::~ZUTAVAutoMsg()
{
    delete ui;
}

void ZUTAVAutoMsg::showMessage(const QString& title, const QString& text, int seconds, bool imageVisible)
{
    give({ title, text, Qt::PlainText, seconds, seconds, imageVisible });
}

void ZUTAVAutoMsg::showMessage(const QString& title, const ZURichText& text, int seconds, bool imageVisible)
{
    give({ title, text.html(), Qt::RichText, seconds, seconds, imageVisible });
}

void ZUTAVAutoMsg::give(Passing notice)
{
    // A question still open gives way whole, its buttons with it; it closes at the end of this count.
    if (isVisible() && isModal()) {
        dropPassing();
    } else {
        // The news of a moment gives way; the same words again count anew.
        for (int i = m_passing.size() - 1; i >= 0; --i) {
            const Passing& shown = m_passing.at(i);
            if (shown.seconds < kReadSeconds || (shown.text == notice.text && shown.format == notice.format))
                removePassing(i);
        }
    }
    m_passing.append(notice);
    ui->confirmBtn->hide();
    ui->cancelBtn->hide();
    m_timer.start();
    showPassing();
    show();
    raise();
}

void ZUTAVAutoMsg::showPassing()
{
    // The first in the form's label; each after it in a label of its own, made as it comes.
    Passing& first = m_passing.first();
    delete first.label;
    first.label = nullptr;
    ui->titleLabel->setText(first.title);
    showIn(ui->textLabel, first.text, first.format);
    bool image = first.image;
    for (int i = 1; i < m_passing.size(); ++i) {
        Passing& next = m_passing[i];
        if (!next.label) {
            next.label = new QLabel(ui->contentFrame);
            next.label->setObjectName(QStringLiteral("moreTextLabel"));
            next.label->setSizePolicy(ui->textLabel->sizePolicy());
            showIn(next.label, next.text, next.format);
            ui->textsLayout->addWidget(next.label);
            next.label->show();
        }
        image = image || next.image;
    }
    setImageVisible(image);
    ui->closeBtn->show();
    fitContent();
    place();
}

void ZUTAVAutoMsg::removePassing(int index)
{
    delete m_passing.at(index).label;
    m_passing.removeAt(index);
}

void ZUTAVAutoMsg::dropPassing()
{
    while (!m_passing.isEmpty())
        removePassing(m_passing.size() - 1);
    ui->closeBtn->hide();
}

int ZUTAVAutoMsg::remainingSeconds() const
{
    int left = 0;
    for (const Passing& notice : m_passing)
        left = qMax(left, notice.left);
    return left;
}

void ZUTAVAutoMsg::fitContent()
{
    // A notice of one line without buttons is a small box, not a large empty one.
    const Qt::Alignment alignment = ui->imageLabel->isHidden() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    ui->textLabel->setAlignment(alignment);
    for (const Passing& notice : qAsConst(m_passing)) {
        if (notice.label)
            notice.label->setAlignment(alignment);
    }
    // The layouts keep the sizes of the previous text until the event loop runs: the box is sized for this one.
    for (QLayout* inner : findChildren<QLayout*>())
        inner->activate();
    adjustSize();
    // adjustSize stops at two thirds of the screen; a long prompt may take the whole of it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(size().expandedTo(sizeHint().boundedTo(screen->availableSize())));
}

void ZUTAVAutoMsg::place()
{
    // A question stays where it is; so does a notice the teacher has moved.
    if ((isVisible() && isModal()) || m_movedByTeacher)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry().adjusted(kGap, kGap, -kGap, -kGap);
    const QList<QRect> others = windowsBeside(this, area);
    QRect all;
    for (const QRect& other : others)
        all |= other;

    QRect box(QPoint(), frameGeometry().size());
    QList<QRect> places;
    box.moveCenter(area.center());
    places << box;
    if (!all.isEmpty()) {
        box.moveCenter(QPoint(all.center().x(), box.center().y()));
        box.moveTop(all.bottom() + 1 + kGap);
        places << box;
        box.moveBottom(all.top() - 1 - kGap);
        places << box;
        box.moveCenter(QPoint(box.center().x(), all.center().y()));
        box.moveLeft(all.right() + 1 + kGap);
        places << box;
        box.moveRight(all.left() - 1 - kGap);
        places << box;
    }
    box.moveBottomRight(area.bottomRight());
    const QPoint corner = box.topLeft();
    places << box;
    box.moveTopRight(area.topRight());
    places << box;
    box.moveBottomLeft(area.bottomLeft());
    places << box;
    box.moveTopLeft(area.topLeft());
    places << box;

    for (QRect place : qAsConst(places)) {
        place.moveLeft(qBound(area.left(), place.left(), area.right() + 1 - place.width()));
        place.moveTop(qBound(area.top(), place.top(), area.bottom() + 1 - place.height()));
        if (!area.contains(place))
            continue;
        const QRect room = place.adjusted(-kGap / 2, -kGap / 2, kGap / 2, kGap / 2);
        if (std::none_of(others.cbegin(), others.cend(),
                         [&room](const QRect& other) { return other.intersects(room); })) {
            move(place.topLeft());
            return;
        }
    }
    // No room anywhere: the corner hides the least.
    move(corner);
}

void ZUTAVAutoMsg::centre()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect box(QPoint(), frameGeometry().size());
        box.moveCenter(screen->availableGeometry().center());
        move(box.topLeft());
    }
}

void ZUTAVAutoMsg::setTitle(const QString& text)
{
    ui->titleLabel->setText(text);
}

void ZUTAVAutoMsg::setContent(const QString& text)
{
    showIn(ui->textLabel, text, Qt::PlainText);
}

void ZUTAVAutoMsg::setContent(const ZURichText& text)
{
    showIn(ui->textLabel, text.html(), Qt::RichText);
}

void ZUTAVAutoMsg::setImageVisible(bool visible)
{
    ui->imageLabel->setVisible(visible);
}

void ZUTAVAutoMsg::showConfirmButton()
{
    ui->confirmBtn->show();
}

void ZUTAVAutoMsg::showCancelButton()
{
    ui->cancelBtn->show();
}

int ZUTAVAutoMsg::exec()
{
    m_result = Cancel;
    // A passing notice's countdown must not close the question that now reuses the window, nor its other notices
    // stand under the question.
    m_timer.stop();
    dropPassing();
    if (isVisible()) {
        // Re-shown modally below; the content just prepared must survive.
        m_keepContentOnHide = true;
        ZUTAVDialogBase::hide();
        m_keepContentOnHide = false;
    }
    // Without a button the teacher could not dismiss the message at all (Escape is ignored); a waiting
    // prompt may still be closed earlier by its caller through showMessage.
    if (ui->confirmBtn->isHidden() && ui->cancelBtn->isHidden())
        ui->cancelBtn->show();
    fitContent();
    // The question is what the teacher answers next: in the middle, and it takes the keyboard.
    centre();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    ZUTAVDialogBase::exec();
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    return m_result;
}

void ZUTAVAutoMsg::timeout()
{
    bool dropped = false;
    for (int i = m_passing.size() - 1; i >= 0; --i) {
        if (--m_passing[i].left > 0)
            continue;
        removePassing(i);
        dropped = true;
    }
    if (m_passing.isEmpty()) {
        dismiss();
        return;
    }
    if (dropped)
        showPassing();
}

void ZUTAVAutoMsg::dismiss()
{
    m_timer.stop();
    reset();
    m_result = Cancel;
    close();
}

void ZUTAVAutoMsg::on_confirmBtn_clicked()
{
    reset();
    m_result = Confirm;
    close();
}

void ZUTAVAutoMsg::on_cancelBtn_clicked()
{
    reset();
    m_result = Cancel;
    close();
}

void ZUTAVAutoMsg::on_closeBtn_clicked()
{
    dismiss();
}

bool ZUTAVAutoMsg::event(QEvent* e)
{
    // A notice is closed by Escape too; a question is answered by its buttons only.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && !m_passing.isEmpty()) {
        dismiss();
        return true;
    }
    return ZUTAVDialogBase::event(e);
}

void ZUTAVAutoMsg::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = !pastDragDistance(e->globalPos());
    ZUTAVDialogBase::mouseReleaseEvent(e);
    // A click on a notice closes it; a drag moves it.
    if (click && e->button() == Qt::LeftButton && !m_passing.isEmpty())
        dismiss();
}

bool ZUTAVAutoMsg::eventFilter(QObject* watched, QEvent* e)
{
    // Another window of the program comes up (the tool bar back after a quiz, the quit's box): the notice steps
    // aside from it.
    if (e->type() == QEvent::Show && watched != this && watched->isWidgetType()
        && standsBeside(static_cast<QWidget*>(watched)) && !m_passing.isEmpty())
        m_placeSoon.start();
    return ZUTAVDialogBase::eventFilter(watched, e);
}

bool ZUTAVAutoMsg::pastDragDistance(const QPoint& global) const
{
    return (global - m_pressGlobalPos).manhattanLength() >= QApplication::startDragDistance();
}

void ZUTAVAutoMsg::showEvent(QShowEvent* e)
{
    qApp->installEventFilter(this);
    ZUTAVDialogBase::showEvent(e);
}

void ZUTAVAutoMsg::hideEvent(QHideEvent* e)
{
    // The countdown belongs to the notice it was started for, and the next use starts clean
    // even when this one was closed without its buttons.
    if (!e->spontaneous()) {
        qApp->removeEventFilter(this);
        m_timer.stop();
        m_movedByTeacher = false;
        if (!m_keepContentOnHide)
            reset();
    }
    ZUTAVDialogBase::hideEvent(e);
}

void ZUTAVAutoMsg::reset()
{
    ui->confirmBtn->hide();
    ui->cancelBtn->hide();
    ui->titleLabel->clear();
    setContent(QString());
    dropPassing();
}
