// The settings dialog: values kept within their limits, what each tab stores, and a save that fails.
#include "RosterTestSupport.h"

#include "TAVDatabase.h"
#include "TAV_Config.h"
#include "ZUSetUpDlg.h"
#include "ZUTAVAutoMsg.h"
#include "ZUTipDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace RosterTestSupport;
using DbTestSupport::committedValue;
using DbTestSupport::runOutside;

class TestZUSetUpDlg : public QObject
{
    Q_OBJECT

    TavWebService m_service;
    // The single dialog instance, fetched once in initTestCase and shared by every test; init
    // reloads its settings and shows it again before each one.
    ZUSetUpDlg* m_dlg = nullptr;

    // Looks up a descendant by object name and returns null when none has that name or type, so a
    // renamed widget fails the test at its first use.
    template<typename T> T* child(const char* name) const { return m_dlg->findChild<T*>(name); }
    QSpinBox* box(const char* name) const { return child<QSpinBox>(name); }
    QString time() const
    {
        // The fields are not zero-padded, so 900 seconds reads "0:15:0" and two hours reads
        // "2:0:0", as the expected strings in the tests are written.
        return QString("%1:%2:%3")
            .arg(box("HourSpinBox")->value())
            .arg(box("MinSpinBox")->value())
            .arg(box("SecSpinBox")->value());
    }
    static QString stored(const char* key)
    {
        // Reads the value as committed in the file, not the dialog's or the config cache's copy,
        // so a save is proven to have reached the database.
        return committedValue("select keyNalue from TAV_Config where keyName = ?", { key }).toString();
    }
    // Writes one setting as if it had been stored earlier, and opens the dialog on it.
    void openWith(const char* key, const QString& value)
    {
        // The row is written outside the program's own connection, like a value stored by an
        // earlier run.
        QVERIFY(runOutside("update TAV_Config set keyNalue = ? where keyName = ?", { value, key }));
        // The config cache must be reloaded before loadSettings, because the dialog reads the
        // cache and would otherwise show the old value.
        reload();
        m_dlg->loadSettings();
    }
    static void reload()
    {
        // Opens a connection only for the load and hands it back at once, so no connection stays
        // open between tests.
        QSqlDatabase db = TAVDatabase::getInstance()->getDbCon();
        TAV_Config::getInstance()->loadAll(db);
        TAVDatabase::getInstance()->closeDbCon(db);
    }
    void save(const char* button, const QString& answer)
    {
        child<QPushButton>(button)->click();
        QVERIFY(child<QPushButton>(button));
        // The result of a save is reported in the tip dialog, which may appear late; the test
        // waits up to 20 seconds for it.
        QTRY_VERIFY_WITH_TIMEOUT(ZUTipDlg::getInstance()->isVisible(), 20000);
        QCOMPARE(ZUTipDlg::getInstance()->findChild<QLabel*>("textLabel")->text(), answer);
        // Hidden here so the next save or test does not see a tip that is still open.
        ZUTipDlg::getInstance()->hide();
    }

private slots:
    void initTestCase()
    {
        // The demo web service must be running before any lesson can be set up.
        QVERIFY(startDemoService(m_service));
        // The program's style sheet, as the program sets it at start.
        QFile sheet(TAV_SOURCE_DIR "/tools/art/ZUTAVApplication.qss");
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        // Loaded so that widget sizes, and with them the elision and wrapping checks below, match
        // what the program shows.
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        m_dlg = ZUSetUpDlg::getInstance();
    }

    void init()
    {
        // Each test starts from the same stored settings. The failed-save test relies on this: it
        // expects AnswerMethod 0 and TimeLimit 30 even after interactionTabSaves stored 4 and 45.
        QVERIFY(demoLesson(m_service, "fake"));
        reload();
        m_dlg->loadSettings();
        m_dlg->show();
    }

    void cleanup()
    {
        m_dlg->hide();
        QVERIFY(dialogsAnswered());
    }

    void quizTimeLoads_data()
    {
        // The stored seconds, the h:m:s shown, and the limits the minute box takes for that time.
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("minutesMin");
        QTest::addColumn<int>("minutesMax");
        // 900 seconds is 0 h 15 min 0 s; with the hour at 0 the minutes may not drop below 1.
        QTest::newRow("default 900") << "900"
                                     << "0:15:0" << 1 << 59;
        // At the two-hour ceiling both the minutes and the seconds are held at 0.
        QTest::newRow("two hours") << "7200"
                                   << "2:0:0" << 0 << 0;
        QTest::newRow("one hour and a half") << "5430"
                                             << "1:30:30" << 0 << 59;
        // 30 seconds is under a minute: the minutes are raised to 1 and the 30 seconds kept, so 90
        // seconds are shown.
        QTest::newRow("too short") << "30"
                                   << "0:1:30" << 1 << 59;
    }

    void quizTimeLoads()
    {
        QFETCH(QString, seconds);
        QFETCH(QString, shown);
        QFETCH(int, minutesMin);
        QFETCH(int, minutesMax);
        openWith("TestTime", seconds);
        QCOMPARE(time(), shown);
        QCOMPARE(box("MinSpinBox")->minimum(), minutesMin);
        QCOMPARE(box("MinSpinBox")->maximum(), minutesMax);
        // The second box shares the minute box's upper limit: 0 at two hours, 59 otherwise.
        QCOMPARE(box("SecSpinBox")->maximum(), minutesMax);
    }

    // The limits of the time shown before must not clamp the time stored now.
    void laterOpeningShowsTheStoredTime()
    {
        // 30 seconds sets the minimum of 1 minute and 900 the hour-0 limits. 7200 then needs the
        // hour raised to 2 while the minutes are still at 15, which the limits set for the earlier
        // times must not block.
        openWith("TestTime", "30");
        openWith("TestTime", "900");
        QCOMPARE(time(), QString("0:15:0"));
        openWith("TestTime", "7200");
        QCOMPARE(time(), QString("2:0:0"));
    }

    void quizTimeStaysBetweenAMinuteAndTwoHours()
    {
        openWith("TestTime", "900");
        box("MinSpinBox")->setValue(0);
        // With hours and seconds at 0, a minute value of 0 would mean no time at all, so it is
        // clamped to 1.
        QCOMPARE(time(), QString("0:1:0")); // with the hour at 0 the minutes stop at 1
        box("HourSpinBox")->setValue(1);
        box("MinSpinBox")->setValue(0);
        box("SecSpinBox")->setValue(30);
        // With 0 minutes and 30 seconds, hour 0 gives less than a minute and hour 2 more than two
        // hours, so only 1 is allowed.
        QCOMPARE(box("HourSpinBox")->minimum(), 1); // minutes 0 with seconds: the hour is held at 1
        QCOMPARE(box("HourSpinBox")->maximum(), 1);
        box("SecSpinBox")->setValue(0);
        box("HourSpinBox")->setValue(2);
        QCOMPARE(time(), QString("2:0:0"));
        // At 2 hours the minute maximum is 0, so 5 is clamped back and the time stays 2:0:0.
        box("MinSpinBox")->setValue(5);
        QCOMPARE(time(), QString("2:0:0"));
        // The same rule through the service's own function: for 0 minutes and 30 seconds the
        // highest hour is 1.
        QCOMPARE(ZUSetUpSer::hourRange(0, 30).max, 1);
    }

    void timeLimit_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("shown");
        // An empty stored value loads as 1, and the minus button cannot go below that.
        QTest::newRow("missing") << ""
                                 << "decTimeBtn" << 1;
        QTest::newRow("0 shows 1") << "0"
                                   << "addTimeBtn" << 2;
        QTest::newRow("at 200") << "200"
                                << "addTimeBtn" << 200;
        // 500 is clamped to 200 on loading, so one press of minus gives 199 and not 499.
        QTest::newRow("over 200") << "500"
                                  << "decTimeBtn" << 199;
    }

    void timeLimit()
    {
        QFETCH(QString, stored);
        QFETCH(QString, button);
        QFETCH(int, shown);
        openWith("TimeLimit", stored);
        // The button name comes from the data row, so one test covers both directions at each
        // limit.
        child<QPushButton>(qPrintable(button))->click();
        QCOMPARE(box("InteractionTimeSpinBox")->value(), shown);
    }

    void interactionTabSaves()
    {
        child<QComboBox>("ModeComboBox")->setCurrentIndex(4);
        child<QComboBox>("FeedbackTypeComboBox")->setCurrentIndex(3);
        box("InteractionTimeSpinBox")->setValue(45);
        child<QCheckBox>("ShowUnAnswerCheckBox")->setChecked(true);
        child<QCheckBox>("AnonymousFeedbackCheckBox")->setChecked(true);
        // The hour is on the quiz tab, so TestTime must stay 900 after the interaction tab's save.
        box("HourSpinBox")->setValue(1); // another tab: not saved here
        save("InteractionSaveBtn", "配置保存成功");
        QCOMPARE(stored("AnswerMethod"), QString("4"));
        QCOMPARE(stored("FeedbackType"), QString("3"));
        QCOMPARE(stored("TimeLimit"), QString("45"));
        // A checked "show unanswered" box is stored under DoNotShowUnAnswer as "1"; the key name
        // does not match the box's name.
        QCOMPARE(stored("DoNotShowUnAnswer"), QString("1"));
        QCOMPARE(stored("AnonymousFeedback"), QString("1"));
        QCOMPARE(stored("TestTime"), QString("900"));
        // A save also updates the in-memory config map that other parts read, not only the file.
        QCOMPARE(TAVMemInfo::getInstance()->configMap.value("TimeLimit"), QString("45"));
    }

    void quizTabSaves()
    {
        box("MinSpinBox")->setValue(20);
        box("SecSpinBox")->setValue(5);
        child<QComboBox>("TestModeComboBox")->setCurrentIndex(0);
        save("TestAssistantSaveBtn", "配置保存成功");
        // 20 minutes and 5 seconds with the hour at 0 is 20 × 60 + 5 = 1205 seconds.
        QCOMPARE(stored("TestTime"), QString("1205"));
        QCOMPARE(stored("TestMode"), QString("0"));
        // Opened again, an unsaved edit is gone.
        box("MinSpinBox")->setValue(40);
        // Loading again shows the saved 0:20:5 and drops the unsaved 40 minutes.
        m_dlg->loadSettings();
        QCOMPARE(time(), QString("0:20:5"));
    }

    void soundTabKeepsFileNames()
    {
        auto* table = child<QTableWidget>("ParaSetTableWidget");
        // The table shows the full path under the program's sound folder, while only the bare file
        // name is stored.
        QCOMPARE(table->item(1, 1)->text(), QCoreApplication::applicationDirPath() + "/sound/start.wav");
        child<QCheckBox>("CountdownCheckBox")->setChecked(false);
        save("ParaSetSaveBtn", "配置保存成功");
        QCOMPARE(stored("StartAnswerSound"), QString("start.wav"));
        QCOMPARE(stored("CountdownPlay"), QString("0"));
        // This key is not touched here; its value shows that one unchecked box leaves the other
        // play flags as they were.
        QCOMPARE(stored("BindingfaiPlay"), QString("1"));
        QCOMPARE(stored("SelectFuncSound"), QString("select-function.wav"));
    }

    void failedSaveChangesNothing_data()
    {
        // The second row refuses the whole commit through a read lock; the first aborts the update
        // of a single key.
        QTest::addColumn<bool>("commitRefused"); // else one key is refused
        QTest::newRow("a key refused") << false;
        QTest::newRow("commit refused") << true;
    }

    // In a deep installation folder the path is too long for its column: what is cut is the folder's start,
    // never the file name, and the path stays on its one line.
    void soundFileNameShowsWhole()
    {
        auto* table = child<QTableWidget>("ParaSetTableWidget");
        QTableWidgetItem* item = table->item(5, 1);
        // Takes the last component of the shown path, here the countdown sound's file name.
        const QString file = ZUSetUpSer::fileName(item->text());
        QCOMPARE(file, QString("5_SecondCountdowntime-3.wav"));
        item->setText("/home/teacher/Programs/Classroom response/TAV 4.2.0 for the second floor/sound/" + file);
        const QFontMetrics metrics(table->font());
        // Usable width is the column width less the focus-frame margin on both sides, which is the
        // width the item's text is elided to.
        const int room = table->columnWidth(1) - 2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin);
        // Makes sure the deep path really overflows; otherwise nothing would be elided and the
        // test would prove nothing.
        QVERIFY(metrics.horizontalAdvance(item->text()) > room);
        const QString shown = metrics.elidedText(item->text(), table->textElideMode(), room);
        // Ending with the whole file name means the elision fell at the start or middle of the
        // path, never at its end.
        QVERIFY2(shown.endsWith(file), qPrintable(shown));
        // Wrapped at its slashes, the name would go to a second line, below the row.
        QVERIFY(!table->wordWrap());
    }

    // A save that fails leaves the stored settings and the settings map as they were, and says so.
    void failedSaveChangesNothing()
    {
        QFETCH(bool, commitRefused);
        child<QComboBox>("ModeComboBox")->setCurrentIndex(2);
        box("InteractionTimeSpinBox")->setValue(60);
        if (commitRefused) {
            // Another reader holds the file, so the commit cannot take its write lock and the
            // whole transaction is refused.
            ReadLock lock;
            QVERIFY(lock.isHeld());
            // The database layer shows its own auto message for the refusal; cancelling it lets
            // the save go on to report its failure.
            DialogAnswerer::answerNextAutoMsg(ZUTAVAutoMsg::Cancel); // the database's own notice
            save("InteractionSaveBtn", "配置保存失败，设置未改变");
            QVERIFY(DialogAnswerer::waitUntilAnswered(30000));
        } else {
            // Only the TimeLimit update is aborted, so the AnswerMethod update made in the same
            // save must be undone with it.
            QVERIFY(runOutside("create trigger refuseLimit before update on TAV_Config "
                               "when new.keyName = 'TimeLimit' begin select raise(abort, 'locked'); end"));
            save("InteractionSaveBtn", "配置保存失败，设置未改变");
            QVERIFY(runOutside("drop trigger refuseLimit"));
        }
        // The values init left, not the 2 and 60 that were edited, prove nothing from the failed
        // save was kept.
        QCOMPARE(stored("AnswerMethod"), QString("0"));
        QCOMPARE(stored("TimeLimit"), QString("30"));
        QCOMPARE(TAVMemInfo::getInstance()->configMap.value("AnswerMethod"), QString("0"));
        QCOMPARE(TAVMemInfo::getInstance()->configMap.value("TimeLimit"), QString("30"));
    }

    // Whatever a settings row holds, the values handed on stay within their limits (a combo index outside its
    // list would show an empty box).
    void loadKeepsValuesWithinLimits_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("loaded");
        QTest::newRow("time limit above 200") << "TimeLimit"
                                              << "5000" << 200;
        QTest::newRow("time limit below 1") << "TimeLimit"
                                            << "-7" << 1;
        QTest::newRow("time limit not a number") << "TimeLimit"
                                                 << "abc" << 1;
        QTest::newRow("answer method past the list") << "AnswerMethod"
                                                     << "6" << 0;
        QTest::newRow("feedback type negative") << "FeedbackType"
                                                << "-1" << 0;
        // The quiz-mode list has two choices, so index 2 is outside it and falls back to 0.
        QTest::newRow("quiz mode past the list") << "TestMode"
                                                 << "2" << 0;
        QTest::newRow("quiz mode in the list") << "TestMode"
                                               << "1" << 1;
    }

    void loadKeepsValuesWithinLimits()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, loaded);
        // Calls the static loader directly with a one-key settings map, without the dialog.
        const ZUSetUpSer::Values values = ZUSetUpSer::load({ { key, value } });
        // Maps each key to its loaded field, so a row only checks the field its key feeds.
        const QMap<QString, int> read { { "TimeLimit", values.timeLimit },
                                        { "AnswerMethod", values.answerMethod },
                                        { "FeedbackType", values.feedbackType },
                                        { "TestMode", values.testMode } };
        QCOMPARE(read.value(key), loaded);
    }

    void listsShowEveryChoice_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<int>("current");
        QTest::newRow("answer mode, first chosen") << "ModeComboBox" << 0;
        QTest::newRow("answer mode, last chosen") << "ModeComboBox" << 5;
        QTest::newRow("feedback type") << "FeedbackTypeComboBox" << 3;
        QTest::newRow("quiz mode, all at once chosen") << "TestModeComboBox" << 1;
        QTest::newRow("quiz mode, one by one chosen") << "TestModeComboBox" << 0;
    }

    // An opened list shows all of its choices whole, whichever is chosen.
    void listsShowEveryChoice()
    {
        QFETCH(QString, combo);
        QFETCH(int, current);
        auto* box = child<QComboBox>(qPrintable(combo));
        // The combo's tab is made current first; a popup opened from a hidden tab would not have
        // the geometry it has on screen.
        m_dlg->findChild<QTabWidget*>("tabWidget")->setCurrentWidget(box->parentWidget());
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg, 20000));
        box->setCurrentIndex(current);
        box->showPopup();
        QAbstractItemView* list = box->view();
        // The popup is shown through the event loop, so its visibility is awaited.
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 20000);
        for (int i = 0; i < box->count(); ++i) {
            const QRect item = list->visualRect(box->model()->index(i, 0));
            // Each item's rectangle must lie wholly inside the viewport: none is clipped or
            // scrolled out of sight.
            QVERIFY2(list->viewport()->rect().contains(item),
                     qPrintable(QString("%1 at %2,%3 %4x%5 in %6 high")
                                    .arg(box->itemText(i))
                                    .arg(item.x())
                                    .arg(item.y())
                                    .arg(item.width())
                                    .arg(item.height())
                                    .arg(list->viewport()->height())));
        }
        box->hidePopup();
    }

    void missingSoundFileIsReported()
    {
        // The stored value names no sound file the dialog can play, so a press of its play button
        // must report that.
        openWith("WarningPromptSound", "../TAVSqlite.db");
        // The report is a tip dialog waiting for an answer; it is queued before the click so the
        // test does not block.
        DialogAnswerer::answerNextTipDlg(ZUTipDlg::Yes);
        child<QPushButton>("WarningPlayBtn")->click();
        QVERIFY(DialogAnswerer::waitUntilAnswered());
        QCOMPARE(DialogAnswerer::lastText(), QString("音乐文件不存在！"));
    }

    // The listen button plays through the program's one player, which keeps every sound from Qt's audio on a PC
    // without a sound output.
    void listenButtonPlaysThroughTheOnePlayer_data()
    {
        QTest::addColumn<bool>("output");
        QTest::newRow("sound output") << true;
        QTest::newRow("no sound output") << false;
    }

    void listenButtonPlaysThroughTheOnePlayer()
    {
        QFETCH(bool, output);
        QVERIFY(soundOn("BindingSuc", "Success.wav"));
        // The stored sound is read into the dialog only on loading.
        m_dlg->loadSettings();
        auto* play = child<QPushButton>("BindingSucPlayBtn");
        // Tab 3 holds the play button, which must be visible before a window-system click can
        // reach it.
        m_dlg->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(3);
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg, 20000));
        QTRY_VERIFY_WITH_TIMEOUT(play->isVisible(), 20000);
        // Records what the program's player plays. Constructed with false, it stands for a PC with
        // no sound output.
        HeardSounds sounds(output);
        // Two clicks show that a second play goes through the same player, not a new one.
        clickAsTheWindowSystem(play);
        clickAsTheWindowSystem(play);
        QCOMPARE(sounds.files(), output ? QStringList({ "Success.wav", "Success.wav" }) : QStringList());
        // No Qt audio player is created in either case.
        QCOMPARE(HeardSounds::qtPlayers(), 0);
    }

    // The binding help wraps at the label's own width between phrases, never inside a word: a teacher read a line
    // ending in "完成绑" and the next beginning with "定".
    void bindingHelpBreaksBetweenWords_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text"); // as the teacher reads it: a paragraph a line, a key's picture as "[]"
        QTest::newRow("teacher's keypad") << "TeaBindingExplainLbl"
                                          << "1.正确连接接收器并系统自动安装完驱动；\n"
                                             "2.点击“教师机绑定按钮”；\n"
                                             "3.教师机同时按[] + []系统提示绑定成功；\n"
                                             "4.如果教师机绑定未成功，须再次尝试绑定";
        QTest::newRow("student's keypad")
            << "StuBindingExplainLbl"
            << "1.正确连接接收器并系统自动安装完驱动；\n"
               "2.快速逐人绑定模式：点击“学生机快速绑定开始”按钮-->对应学生机同时按下[] + "
               "[]后，再按[]，完成绑定-->依次完成\n"
               "班级内全部学生机绑定；\n"
               "3.快速单独绑定模式：点击任意学生图标按钮-->对应学生机同时按下[] + []后，再按[]，完成该名学生绑定；";
    }

    void bindingHelpBreaksBetweenWords()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        auto* help = child<QLabel>(qPrintable(label));
        m_dlg->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(2);
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg, 20000));
        // Pending layout requests are handled first so the label has its final width before the
        // text is laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        help->grab(); // painting lays the text out at the label's width
        // The label's own text, laid out as on the screen.
        auto* document = help->findChild<QTextDocument*>();
        QVERIFY(document);
        // The label's text document must be laid out to exactly the label's content width, or the
        // breaks below would not be the ones on the screen.
        QCOMPARE(document->textWidth(), qreal(help->contentsRect().width()));
        const QStringList words { "正确", "连接", "接收器", "系统", "自动", "安装", "驱动", "点击", "教师机",
                                  "绑定", "按钮", "同时",   "提示", "成功", "如果", "再次", "尝试", "快速",
                                  "逐人", "模式", "学生机", "开始", "对应", "按下", "再按", "完成", "依次",
                                  "班级", "全部", "单独",   "任意", "学生", "图标", "该名", "-->",  "[] + []" };
        QStringList shown;
        // Each block is one paragraph; its lines give where a break falls.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // What the teacher reads, and where its lines begin in it.
            QString read;
            QList<int> breaks;
            QTextLayout* layout = block.layout();
            // Each line must also fit the width, so a break is not avoided by letting a line run
            // past the label.
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                QVERIFY2(line.naturalTextWidth() <= document->textWidth(), qPrintable(block.text()));
                if (i > 0)
                    breaks << read.size();
                // The key picture's object character counts as "[]" and a no-break space as a
                // plain space, and U+2060, the word joiner, is left out. This makes the read text
                // match the expected strings.
                for (const QChar c : block.text().mid(line.textStart(), line.textLength())) {
                    if (c == QChar::ObjectReplacementCharacter)
                        read += "[]";
                    else if (c == QChar::Nbsp)
                        read += ' ';
                    else if (c != QChar(0x2060))
                        read += c;
                }
            }
            for (const QString& word : words) {
                // Every occurrence of each word is checked, not only the first, so a word used
                // twice in a paragraph is covered.
                for (int at = read.indexOf(word); at >= 0; at = read.indexOf(word, at + 1)) {
                    for (int lineStart : breaks) {
                        // A line start equal to a word's first index, or at or past its end, is
                        // allowed; only a start strictly inside the word fails, and the message
                        // shows the text with the break marked.
                        QVERIFY2(lineStart <= at || lineStart >= at + word.size(),
                                 qPrintable(read.left(lineStart) + "⏎" + read.mid(lineStart)));
                    }
                }
            }
            shown << read;
        }
        // Joined, the paragraphs must read exactly as the expected text, so nothing was lost or
        // added while reading.
        QCOMPARE(shown.join('\n'), text);
    }

    void receiverNumberFollowsTheDevice()
    {
        // When opened, the field shows the connected receiver's serial.
        QCOMPARE(child<QLineEdit>("StationSnLineEdit")->text(), QString(kStation));
        fakeReceiver()->serial.clear();
        // With the serial cleared and a device change reported, the field must follow the device
        // and go empty.
        emit ZUHdManager::getInstance()->devChange(false);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLineEdit>("StationSnLineEdit")->text(), QString(), 20000);
    }
};

TAV_DB_TEST_MAIN(TestZUSetUpDlg)
#include "TestZUSetUpDlg.moc"
