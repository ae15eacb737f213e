/*
 * Qt Test cases for three singleton boxes: the tip dialog, the input dialog and the auto-closing
 * notice, covering their results, countdown, plain-text display and sizing. Each case scripts the
 * answer through DialogAnswerer before calling exec(), then inspects child widgets found by object
 * name. Most cases drive the notice's countdown by calling timeout() directly; the last case waits
 * on the real timer. All cases share the same singleton instances, so button texts, content or a
 * running countdown left by one call can reach the next, and resultByButton checks exactly that.
 */
#include "DialogAnswerer.h"
#include "ZUInputDlg.h"
#include "ZURichText.h"
#include "ZUTAVAutoMsg.h"
#include "ZUTipDlg.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

// QTest runs these private slots in declaration order, and the data rows of each in the order they
// are added.
class TestZUTipDlg : public QObject
{
    Q_OBJECT
private slots:
    void resultByButton_data();
    void resultByButton();
    void noticeClosesAfterItsSeconds_data();
    void noticeClosesAfterItsSeconds();
    void textsShowAsPlainText_data();
    void textsShowAsPlainText();
    void noticeWithoutPictureIsOneCentredLine();
    void ownPromptShowsWhole_data();
    void ownPromptShowsWhole();
    void noticeCountsWholeSeconds();
};

namespace {

enum Box { Tip, Input, Notice };
// Marks rows with no scripted answer, so the notice must close itself; ask() skips
// answerNextAutoMsg for it.
constexpr int ByCountdown = -2;

// The texts the notice shows, one per notice, top to bottom.
QStringList shownTexts()
{
    // Keeps only visible labels named textLabel or moreTextLabel, so a second notice shown beside
    // the first adds a second entry.
    QStringList texts;
    for (const QLabel* label : ZUTAVAutoMsg::getInstance()->findChildren<QLabel*>()) {
        const QString name = label->objectName();
        if (!label->isHidden() && (name == QStringLiteral("textLabel") || name == QStringLiteral("moreTextLabel")))
            texts << label->text();
    }
    return texts;
}

// Sets text and buttons on the chosen box and queues its answer, but does not run it; the caller
// must call exec(). For the notice, flag bit 2 shows confirm and bit 4 shows cancel, so 6 shows
// both and 0 shows neither; other bits are ignored.
ZUTAVDialogBase* ask(Box box, int flags, int answer, const QString& text)
{
    if (box == Tip) {
        ZUTipDlg::getInstance()->setText(text, QStringLiteral("消息"));
        ZUTipDlg::getInstance()->setButtons(flags, 0);
        DialogAnswerer::answerNextTipDlg(answer);
        return ZUTipDlg::getInstance();
    }
    if (box == Input) {
        ZUInputDlg::getInstance()->setText(text, QStringLiteral("消息"));
        ZUInputDlg::getInstance()->setButtons(flags);
        DialogAnswerer::answerNextInput(QStringLiteral("第三课"), answer);
        return ZUInputDlg::getInstance();
    }
    ZUTAVAutoMsg* notice = ZUTAVAutoMsg::getInstance();
    notice->setContent(text);
    if (flags & 2)
        notice->showConfirmButton();
    if (flags & 4)
        notice->showCancelButton();
    if (answer != ByCountdown)
        DialogAnswerer::answerNextAutoMsg(answer);
    return notice;
}

} // namespace

void TestZUTipDlg::resultByButton_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expected");
    // The answerer closes the box without pressing a button; every box must then report 1.
    const int closed = DialogAnswerer::CloseOtherwise;
    QTest::newRow("tip notice yes") << int(Tip) << 2 << 2 << 2;
    QTest::newRow("tip notice close button") << int(Tip) << 2 << 1 << 1;
    QTest::newRow("tip question no") << int(Tip) << 6 << 4 << 4;
    QTest::newRow("tip closed otherwise") << int(Tip) << 6 << closed << 1;
    QTest::newRow("input yes") << int(Input) << 2 << 2 << 2;
    QTest::newRow("input no") << int(Input) << 6 << 4 << 4;
    QTest::newRow("input close button") << int(Input) << 7 << 1 << 1;
    QTest::newRow("input closed otherwise") << int(Input) << 2 << closed << 1;
    // For the notice, confirm reads as 0 and cancel as 1.
    QTest::newRow("notice confirm") << int(Notice) << 6 << 0 << 0;
    QTest::newRow("notice cancel") << int(Notice) << 6 << 1 << 1;
    QTest::newRow("notice closed otherwise") << int(Notice) << 6 << closed << 1;
    QTest::newRow("notice closed by countdown") << int(Notice) << 6 << ByCountdown << 1;
    // With flags 0 no button is shown, yet answering 1 still gives cancel.
    QTest::newRow("notice without buttons offers cancel") << int(Notice) << 0 << 1 << 1;
}

void TestZUTipDlg::resultByButton()
{
    QFETCH(int, box);
    QFETCH(int, flags);
    QFETCH(int, answer);
    QFETCH(int, expected);
    // Starts this row with no answers or failures queued from earlier rows.
    DialogAnswerer::clear();
    ZUTAVAutoMsg* notice = ZUTAVAutoMsg::getInstance();
    // Answered "yes" first, with its own button texts: neither may carry over to the next question.
    ZUTipDlg::getInstance()->setButtonText(ZUTipDlg::Yes, QStringLiteral("是"));
    ZUInputDlg::getInstance()->setButtonText(ZUInputDlg::Yes, QStringLiteral("是"));
    // The first question is always flags 6, answered with confirm (0) for the notice and yes (2)
    // otherwise.
    QCOMPARE(ask(Box(box), 6, box == Notice ? 0 : 2, QStringLiteral("第一次"))->exec(), box == Notice ? 0 : 2);

    // A passing notice is still counting when the question reuses its window.
    if (box == Notice)
        notice->showMessage(QStringLiteral("信息提示"), QStringLiteral("答题结束"), 1, false);
    // Both start true so rows that never check them still pass; counting is set when the modal box
    // appears, questionButtonsGone only in countdown rows.
    bool counting = true;
    bool questionButtonsGone = true;
    // Runs once the question is up: the passing notice's countdown must have stopped, and in
    // countdown rows a new passing notice must hide the question's confirm and cancel buttons.
    DialogAnswerer::answerNextModal([&](QWidget*) {
        counting = notice->isCounting();
        if (answer == ByCountdown) {
            notice->showMessage(QStringLiteral("提示"), QStringLiteral("教师机绑定成功！"), 1, true);
            for (QPushButton* b : notice->findChildren<QPushButton*>(QRegularExpression("^(confirm|cancel)Btn$")))
                questionButtonsGone = questionButtonsGone && b->isHidden();
        }
    });
    ZUTAVDialogBase* dlg = ask(Box(box), flags, answer, QStringLiteral("是否为课堂记录"));
    QCOMPARE(dlg->exec(), expected);
    QVERIFY(!counting);
    QVERIFY(questionButtonsGone);
    // The answerer must have seen the second question's text, not the first.
    QCOMPARE(DialogAnswerer::lastText(), QStringLiteral("是否为课堂记录"));
    // After exec every answer button is hidden, and none keeps the 是 text set before the first
    // question.
    for (QPushButton* b : dlg->findChildren<QPushButton*>(QRegularExpression("^(yes|no|confirm|cancel)Btn$")))
        QVERIFY(b->isHidden() && b->text() != QStringLiteral("是"));
    QCOMPARE(DialogAnswerer::failures(), 0);
    // Leaves the notice closed for the next row.
    notice->hide();
}

void TestZUTipDlg::noticeClosesAfterItsSeconds_data()
{
    QTest::addColumn<int>("firstSeconds");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ticks");
    // ticks is how many timeout() calls close the second notice; 0 means closedBy must close it at
    // once.
    QTest::addColumn<QString>("closedBy"); // the teacher, before the count ends
    QTest::newRow("0 s") << 3 << 0 << 1 << QString();
    QTest::newRow("3 s") << 3 << 3 << 3 << QString();
    // Two notices of one moment (a log-out's): the one there to be read stays, under it the next.
    QTest::newRow("3 s beside one of 10 s") << 10 << 3 << 3 << QString();
    QTest::newRow("closed by its button") << 10 << 10 << 0 << "button";
    QTest::newRow("closed by a click") << 10 << 10 << 0 << "click";
    QTest::newRow("closed by Escape") << 10 << 10 << 0 << "Escape";
}

void TestZUTipDlg::noticeClosesAfterItsSeconds()
{
    QFETCH(int, firstSeconds);
    QFETCH(int, seconds);
    QFETCH(int, ticks);
    QFETCH(QString, closedBy);
    ZUTAVAutoMsg* msg = ZUTAVAutoMsg::getInstance();
    // A confirmed question first sets the result to Confirm, so the final Cancel check proves that
    // closing changed it.
    QCOMPARE(ask(Notice, 2, ZUTAVAutoMsg::Confirm, QStringLiteral("x"))->exec(), 0);
    // The second notice restarts the count, and closing by it reads as cancel.
    msg->showMessage(QStringLiteral("t"), QStringLiteral("first"), firstSeconds, true);
    // One second of the first notice passes before the second arrives.
    msg->timeout();
    msg->showMessage(QStringLiteral("t"), QStringLiteral("second"), seconds, true);
    // Only a first notice of at least kReadSeconds stays on screen under the second.
    const bool beside = firstSeconds >= ZUTAVAutoMsg::kReadSeconds;
    QCOMPARE(shownTexts(), beside ? QStringList({ "first", "second" }) : QStringList({ "second" }));
    if (closedBy == "button")
        msg->findChild<QPushButton*>(QStringLiteral("closeBtn"))->click();
    if (closedBy == "click")
        QTest::mouseClick(msg, Qt::LeftButton, {}, msg->rect().center());
    if (closedBy == "Escape")
        QTest::keyClick(msg, Qt::Key_Escape);
    // ticks-1 ticks keep the notice up and the next one closes the second notice, e.g. 3 s: two
    // visible ticks, then the closing third.
    for (int i = 1; i < ticks; ++i) {
        msg->timeout();
        QVERIFY(msg->isVisible());
    }
    if (ticks > 0)
        msg->timeout();
    // Counts down what is left of the first notice: with 10 and 3, 10 - 1 - 3 = 6 more ticks show
    // only "first" before everything closes.
    for (int left = firstSeconds - 1 - ticks; beside && closedBy.isEmpty() && left > 0; --left) {
        QCOMPARE(shownTexts(), QStringList({ "first" }));
        msg->timeout();
    }
    QVERIFY(!msg->isVisible() && !msg->isCounting());
    // Count, button, click and Escape all end as Cancel.
    QCOMPARE(msg->result(), int(ZUTAVAutoMsg::Cancel));
}

void TestZUTipDlg::textsShowAsPlainText_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("afterOwnPrompt");
    QTest::newRow("message box") << int(Tip) << false;
    QTest::newRow("input box") << int(Input) << false;
    QTest::newRow("notice") << int(Notice) << false;
    QTest::newRow("notice after a prompt of the program") << int(Notice) << true;
}

// The boxes show texts of the server and the keypads: tags stay text, whoever the caller is, also when the
// notice showed a formatted prompt of the program just before.
void TestZUTipDlg::textsShowAsPlainText()
{
    QFETCH(int, box);
    QFETCH(bool, afterOwnPrompt);
    const QString markup = QStringLiteral("<h1 style='color:red'>HACKED</h1>");
    // Shows a formatted prompt first, so a rich format left on the label would show up below.
    if (afterOwnPrompt)
        ZUTAVAutoMsg::getInstance()->showMessage(QStringLiteral("提示"), ZURichText().text(QStringLiteral("x")), 3,
                                                 true);
    QWidget* dlg = nullptr;
    if (box == Tip) {
        ZUTipDlg::getInstance()->setText(markup, markup);
        dlg = ZUTipDlg::getInstance();
    } else if (box == Input) {
        ZUInputDlg::getInstance()->setText(markup, markup);
        dlg = ZUInputDlg::getInstance();
    } else {
        ZUTAVAutoMsg::getInstance()->showMessage(markup, markup, 3, false);
        dlg = ZUTAVAutoMsg::getInstance();
    }
    // Title and body both carry the markup, so exactly two labels must show it, each as plain
    // text.
    int shown = 0;
    for (QLabel* label : dlg->findChildren<QLabel*>()) {
        if (label->text() != markup)
            continue;
        ++shown;
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
    QCOMPARE(shown, 2);
    dlg->hide();
}

// A passing notice without a picture (the receiver's) is a small box with its line in the middle.
void TestZUTipDlg::noticeWithoutPictureIsOneCentredLine()
{
    ZUTAVAutoMsg* notice = ZUTAVAutoMsg::getInstance();
    notice->showMessage(QStringLiteral("接收器"), QStringLiteral("硬件连接异常"), 3, false);
    auto* text = notice->findChild<QLabel*>(QStringLiteral("textLabel"));
    QVERIFY(text->alignment() & Qt::AlignHCenter);
    // 160 pixels bounds the height of the single-line box.
    QVERIFY2(notice->height() <= 160, qPrintable(QString::number(notice->height())));
    // With the last argument true, the same label must return to left alignment instead of keeping
    // the centring.
    notice->showMessage(QStringLiteral("提示"), QStringLiteral("教师机绑定成功！"), 3, true);
    QVERIFY(text->alignment() & Qt::AlignLeft);
    notice->hide();
}

void TestZUTipDlg::ownPromptShowsWhole_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<bool>("modal");
    QTest::newRow("one line, passing") << 1 << false;
    QTest::newRow("three lines, asked") << 3 << true;
    QTest::newRow("eight lines, passing") << 8 << false;
    QTest::newRow("one line after eight, asked") << 1 << true;
}

// A prompt of the program: its lines with their pictures as written, every text run as text, the box sized
// to the prompt it shows now (not to the one before).
void TestZUTipDlg::ownPromptShowsWhole()
{
    QFETCH(int, paragraphs);
    QFETCH(bool, modal);
    QTemporaryDir dir;
    // A small image on disk gives each paragraph a real picture to embed.
    QImage key(30, 22, QImage::Format_ARGB32);
    key.fill(Qt::darkGray);
    QVERIFY(key.save(dir.filePath("key.png")));
    ZURichText prompt(QStringLiteral("font-size:14pt; color:#000000;"));
    QStringList lines;
    for (int i = 0; i < paragraphs; ++i) {
        prompt.paragraph().text(QStringLiteral("第%1步：同时按住").arg(i + 1)).picture(dir.filePath("key.png"));
        // Tags and the ampersand in a text run must come out literally, not as formatting.
        prompt.text(QStringLiteral("<b>键</b> & 再按"));
        // QTextDocument's plain text shows an embedded image as U+FFFC, so that marks where the
        // picture sits.
        lines << QStringLiteral("第%1步：同时按住\uFFFC<b>键</b> & 再按").arg(i + 1);
    }

    ZUTAVAutoMsg* notice = ZUTAVAutoMsg::getInstance();
    auto* label = notice->findChild<QLabel*>(QStringLiteral("textLabel"));
    bool whole = false;
    QString shown;
    // Reads rich text back through QTextDocument to compare it with the plain lines; whole is true
    // only if the label is at least its size hint both ways, so nothing is clipped.
    auto look = [&] {
        QTextDocument doc;
        doc.setHtml(label->text());
        shown = label->textFormat() == Qt::RichText ? doc.toPlainText() : label->text();
        whole = label->height() >= label->sizeHint().height() && label->width() >= label->sizeHint().width();
    };
    if (modal) {
        notice->setContent(prompt);
        // The check must run while exec() is blocking, then close the box; waitUntilAnswered
        // confirms the callback ran.
        DialogAnswerer::answerNextModal([&](QWidget* box) {
            look();
            box->close();
        });
        notice->exec();
        QVERIFY(DialogAnswerer::waitUntilAnswered());
    } else {
        notice->showMessage(QStringLiteral("提示"), prompt, 3, true);
        look();
        notice->hide();
    }
    // Paragraphs come back separated by a single newline.
    QCOMPARE(shown, lines.join(QLatin1Char('\n')));
    QVERIFY(whole);
}

// The countdown ticks once a second: a notice of two seconds stays up for two seconds.
void TestZUTipDlg::noticeCountsWholeSeconds()
{
    ZUTAVAutoMsg* msg = ZUTAVAutoMsg::getInstance();
    QElapsedTimer clock;
    clock.start();
    msg->showMessage(QStringLiteral("信息提示"), QStringLiteral("答题结束"), 2, false);
    QVERIFY(msg->isVisible());
    // The 20-second limit only guards against a countdown that never ends.
    QTRY_VERIFY_WITH_TIMEOUT(!msg->isVisible(), 20000);
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
}

// Builds the application object and runs every slot above.
QTEST_MAIN(TestZUTipDlg)
#include "TestZUTipDlg.moc"
