#pragma once

#include "ZUTAVDialogBase.h"

#include <QList>
#include <QTimer>

template<typename T> class TavSingleton;
class QLabel;
class ZURichText;

namespace Ui {
class ZUTAVAutoMsg;
}

// The one notice window: closes itself after a count of seconds, or asks confirm/cancel when run modally.
// A passing notice takes no focus from the window the teacher types in, stands where it covers none of the
// program's windows when there is room, and is closed by its ×, a click on it or Escape. One given time to be read
// (kReadSeconds or more) is not wiped by the next: the two show one under the other, each for its own time.
class ZUTAVAutoMsg : public ZUTAVDialogBase
{
    Q_OBJECT
public:
    enum Result { Confirm = 0, Cancel = 1 };

    // Shorter, a notice is the news of a moment (an answering's end, the receiver plugged in) and gives way to the
    // next one.
    static constexpr int kReadSeconds = 5;

    static ZUTAVAutoMsg* getInstance();

    // Texts are shown as they are (a server's or a keypad's text included); the program's own formatted
    // prompts come as ZURichText.
    void showMessage(const QString& title, const QString& text, int seconds, bool imageVisible);
    void showMessage(const QString& title, const ZURichText& text, int seconds, bool imageVisible);

    void setTitle(const QString& text);
    void setContent(const QString& text);
    void setContent(const ZURichText& text);
    void setImageVisible(bool visible);
    void showConfirmButton();
    void showCancelButton();

    // Confirm or Cancel; Cancel unless the confirm button closed the notice.
    int result() const { return m_result; }
    int exec() override;

    // The longest count still running of the notices shown.
    int remainingSeconds() const;
    bool isCounting() const { return m_timer.isActive(); }

public slots:
    void timeout();
    void on_confirmBtn_clicked();
    void on_cancelBtn_clicked();
    void on_closeBtn_clicked();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    friend class TavSingleton<ZUTAVAutoMsg>;
    ZUTAVAutoMsg();
    ~ZUTAVAutoMsg() override;

    struct Passing
    {
        QString title;
        QString text;
        Qt::TextFormat format = Qt::PlainText;
        int seconds = 0; // as given
        int left = 0;
        bool image = false;
        QLabel* label = nullptr; // its own, after the first; the first shows in the form's text label
    };

    void give(Passing notice);
    void showPassing();
    void removePassing(int index);
    void dropPassing();
    // Closed by the teacher, or at the end of the count: reads as cancel.
    void dismiss();
    void reset();
    void fitContent();
    // Where the passing notice covers none of the program's other windows, the middle of the screen first.
    void place();
    void centre();
    // The pointer at global has gone far enough from where it was pressed to drag the notice, not click it.
    bool pastDragDistance(const QPoint& global) const;

    Ui::ZUTAVAutoMsg* ui;
    QTimer m_timer;
    QTimer m_placeSoon; // place() once the windows that come up now are shown
    QList<Passing> m_passing; // the notices shown, oldest first
    int m_result = Cancel;
    bool m_keepContentOnHide = false;
    bool m_movedByTeacher = false;
};
