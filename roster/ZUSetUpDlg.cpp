/*
 * Builds and runs a frameless, always-on-top settings dialog with four tabs: interaction defaults,
 * quiz time and mode, hardware binding help with the receiver serial number, and interaction
 * sounds. All widgets are built once in the constructor. Their object names let connectSlotsByName
 * wire the on_<name>_<signal> slots, and the sound tab fills parallel lists of check boxes and
 * play buttons, one per ZUSetUpSer sound event. loadSettings pushes the values stored in
 * TAVMemInfo's config map into the widgets, values() reads every widget back, and each tab's save
 * button hands them to ZUSetUpSer::save with that tab's tag. The three quiz time spin boxes keep
 * their ranges linked through the ZUSetUpSer range helpers.
 */
#include "ZUSetUpDlg.h"

#include "CodeTool.h"
#include "TAVMemInfo.h"
#include "ZUFormFrame.h"
#include "ZUHdApi.h"
#include "ZUHdManager.h"
#include "ZUNoSelSpinBox.h"
#include "ZURichText.h"
#include "ZUSound.h"
#include "ZUStuLinkDlg.h"
#include "ZUTipDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Rules are keyed on object names and on the hint, tavRole and play properties that hint(),
// pushButton() and the sound tab's play buttons set, so renaming a widget or a property value
// drops its styling.
QString formStyle()
{
    return ZUFormFrame::styleSheet(R"(
#mainFrame { background-color: #ffffff; border: 1px solid #d6d6d6; }
#SetCloseBtn { border: none; border-image: url(@Login/close.png); }
#SetCloseBtn:hover { border-image: url(@Login/close-h.png); }
QTabWidget::pane { border: none; border-top: 1px solid #d6d6d6; }
QTabBar::tab { font-size: 15px; min-width: 150px; padding: 10px 18px; }
QLabel { color: #555555; font-size: 16px; }
QLabel[hint="true"] { color: #999999; font-size: 14px; }
QComboBox { font-size: 16px; min-height: 30px; min-width: 200px; }
QCheckBox { color: #555555; font-size: 16px; }
QSpinBox { font-size: 16px; min-height: 30px; }
QLineEdit { font-size: 16px; min-height: 30px; }
QPushButton#decTimeBtn, QPushButton#addTimeBtn { font-size: 18px; font-weight: bold; min-width: 30px;
    min-height: 30px; padding: 0; }
QPushButton[tavRole="primary"], QPushButton[tavRole="plain"] { font-size: 15px; min-width: 96px; min-height: 34px; }
QLabel#TeaBindingExplainLbl, QLabel#StuBindingExplainLbl { color: #555555; font-size: 15px; }
QPushButton[play="true"] { border: none; border-image: url(@setup/tav_setup_play.png); min-width: 24px;
    max-width: 24px; min-height: 24px; max-height: 24px; padding: 0; }
QPushButton[play="true"]:hover { border-image: url(@setup/tav_setup_play-h.png); }
)");
}

QLabel* hint(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Matched by the QLabel[hint="true"] rule, which makes the text smaller and grey.
    label->setProperty("hint", true);
    return label;
}

QPushButton* pushButton(const char* name, const QString& text, const char* role, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // The object name carries behaviour: connectSlotsByName binds on_<name>_clicked to it, and the
    // constructor finds the close buttons by it.
    b->setObjectName(name);
    // Selects the primary or plain size rule in the style sheet.
    b->setProperty("tavRole", role);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The row of a tab's action and close buttons at its foot.
QHBoxLayout* footer(QPushButton* action, QPushButton* close)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    // The leading stretch pushes both buttons to the right edge, with the action button first.
    row->addStretch();
    row->addWidget(action);
    row->addWidget(close);
    return row;
}

// The labels and fields of a tab: labels right-aligned in the first column.
QGridLayout* formGrid()
{
    auto* grid = new QGridLayout();
    grid->setContentsMargins(60, 50, 60, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(28);
    // Only the field column stretches, so the labels in column 0 keep their natural width.
    grid->setColumnStretch(1, 1);
    return grid;
}

QWidget* formPage(QWidget* page, QGridLayout* grid, QPushButton* action, QPushButton* close)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 0, 20, 20);
    layout->addLayout(grid);
    // The stretch takes the spare height, keeping the footer at the bottom of the tab however tall
    // the grid is.
    layout->addStretch();
    layout->addLayout(footer(action, close));
    return page;
}

ZUNoSelSpinBox* timeField(const char* name, int max, const QString& suffix, QWidget* parent)
{
    auto* box = new ZUNoSelSpinBox(parent);
    box->setObjectName(name);
    // The range starts at 0..max; loadQuizTime and the spin-box slots later raise the minimums and
    // narrow the maximums.
    box->setRange(0, max);
    box->setSuffix(suffix);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(90);
    return box;
}

QString keyPicture(const QString& name)
{
    return ZUFormFrame::imagePath("setup/" + name);
}

// The steps of a binding instruction, one paragraph each.
ZURichText steps()
{
    return ZURichText(QStringLiteral("margin: 3px 0;"));
}

// Chinese wraps between any two characters, so a line of the binding help could end in "绑" and the next begin
// with "定". Its phrases are kept whole by word joiners, which show nothing, and by no-break spaces: the lines
// break between phrases only.
const QChar kJoiner(0x2060);

// The phrases one after the other, each whole.
QString phrases(const QStringList& list)
{
    QString text;
    for (const QString& phrase : list) {
        for (int i = 0; i < phrase.size(); ++i) {
            // A joiner goes before each character of a phrase except the first, but never before a
            // low surrogate, because a joiner inside a surrogate pair would split one character in
            // two. No joiner goes between phrases, so a line can break only there. Example: {"ab",
            // "c d"} becomes a, J, b, c, J, no-break space, J, d, where J is the joiner; the only
            // break point is between b and c.
            if (i > 0 && !phrase.at(i).isLowSurrogate())
                text += kJoiner;
            // A plain space would be a break point inside the phrase; the no-break space is not.
            text += phrase.at(i) == QLatin1Char(' ') ? QChar(QChar::Nbsp) : phrase.at(i);
        }
    }
    return text;
}

} // namespace

ZUSetUpDlg::ZUSetUpDlg()
    : ZUTAVDialogBase(nullptr)
    , m_tip(ZUTipDlg::getInstance())
{
    setObjectName("ZUTAVSetUpDialog");
    setWindowTitle(tr("系统配置"));
    // With no native frame, the window's only close control is the button in the title bar that
    // buildForm adds.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(988, 707);
    // buildForm must run before connectSlotsByName, because only children that already exist with
    // matching object names get their on_<name>_<signal> slots connected.
    buildForm();
    QMetaObject::connectSlotsByName(this);
    // qOverload selects the bool overload, which matches devChange's argument; all it does is
    // refresh the serial number.
    connect(ZUHdManager::getInstance(), &ZUHdManager::devChange, this, qOverload<bool>(&ZUSetUpDlg::getStationSn));
    // These four close buttons have no on_ slot, so they are looked up by the names pushButton
    // gave them. Each one hides the dialog without saving.
    for (const char* name : { "InteractionCloseBtn", "TestAssistantCloseBtn", "ParaSetCloseBtn", "BindingSetCloseBtn" })
        connect(findChild<QPushButton*>(name), &QPushButton::clicked, this, &QWidget::hide);
    // playButtons is only filled by buildSoundTab, so this loop must come after buildForm.
    // PlaySoundBtnClicked has no on_ name and works out its row from the sender.
    for (QPushButton* play : playButtons)
        connect(play, &QPushButton::clicked, this, &ZUSetUpDlg::PlaySoundBtnClicked);
    CodeTool::centerOnDesktop(this);
}

void ZUSetUpDlg::buildForm()
{
    setStyleSheet(formStyle());
    QVBoxLayout* layout = ZUFormFrame::addMainFrame(this);
    // The title bar returns its buttons in the order they were given, so first() is the single
    // SetCloseBtn.
    const auto buttons = ZUFormFrame::addTitleBar(layout, tr("系统设置"), { { "SetCloseBtn", tr("关闭") } }, 44);
    connect(buttons.first(), &QPushButton::clicked, this, &QWidget::hide);

    m_tabs = new QTabWidget(layout->parentWidget());
    m_tabs->setObjectName("tabWidget");
    // Tab order is interaction, quiz, binding, sound, and index 0 is shown first.
    m_tabs->addTab(buildInteractionTab(), tr("自由互动设置"));
    m_tabs->addTab(buildQuizTab(), tr("课间测设置"));
    m_tabs->addTab(buildBindingTab(), tr("硬件绑定设置"));
    m_tabs->addTab(buildSoundTab(), tr("系统参数设置"));
    m_tabs->setCurrentIndex(0);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(20, 16, 20, 20);
    body->addWidget(m_tabs);
    layout->addLayout(body, 1);
}

QWidget* ZUSetUpDlg::buildInteractionTab()
{
    auto* page = new QWidget;
    QGridLayout* grid = formGrid();

    m_modeBox = new QComboBox(page);
    m_modeBox->setObjectName("ModeComboBox");
    ZUFormFrame::stylePopupList(m_modeBox);
    // Item order carries the stored meaning. loadSettings and values() map answerMethod to and
    // from the current index, so reordering or inserting items changes what saved numbers select.
    m_modeBox->addItems({ tr("无"), tr("A-J单选"), tr("A-J多选"), tr("数字"), tr("抢答"), tr("随机点名") });
    m_feedbackBox = new QComboBox(page);
    m_feedbackBox->setObjectName("FeedbackTypeComboBox");
    ZUFormFrame::stylePopupList(m_feedbackBox);
    // As with the mode list, the current index is what gets stored as feedbackType.
    m_feedbackBox->addItems({ tr("无"), tr("表决"), tr("是否"), tr("评价") });

    m_timeBox = new ZUNoSelSpinBox(page);
    m_timeBox->setObjectName("InteractionTimeSpinBox");
    m_timeBox->setRange(ZUSetUpSer::kMinTimeLimit, ZUSetUpSer::kMaxTimeLimit);
    // Shows the maximum limit until loadSettings sets the stored value.
    m_timeBox->setValue(ZUSetUpSer::kMaxTimeLimit);
    m_timeBox->setSuffix(tr("秒"));
    m_timeBox->setFrame(false);
    // The built-in arrows are hidden; the - and + buttons beside the box step the value through
    // on_decTimeBtn_clicked and on_addTimeBtn_clicked.
    m_timeBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_timeBox->setAccelerated(false);
    // Typed text that is not a valid value falls back to the value held before editing began.
    m_timeBox->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    m_timeBox->setAlignment(Qt::AlignCenter);
    m_timeBox->setFixedWidth(90);
    auto* timeRow = new QHBoxLayout();
    timeRow->setSpacing(6);
    timeRow->addWidget(pushButton("decTimeBtn", "-", "plain", page));
    timeRow->addWidget(m_timeBox);
    timeRow->addWidget(pushButton("addTimeBtn", "+", "plain", page));
    timeRow->addWidget(hint(tr("（1~200）"), page));
    timeRow->addStretch();

    m_unAnswerBox = new QCheckBox(tr("不显示未答者"), page);
    m_unAnswerBox->setObjectName("ShowUnAnswerCheckBox");
    m_anonymousBox = new QCheckBox(tr("匿名反馈（仅在反馈模式有效）"), page);
    m_anonymousBox->setObjectName("AnonymousFeedbackCheckBox");

    grid->addWidget(new QLabel(tr("默认问答模式："), page), 0, 0, Qt::AlignRight);
    grid->addWidget(m_modeBox, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr("默认反馈类型："), page), 1, 0, Qt::AlignRight);
    grid->addWidget(m_feedbackBox, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(tr("每题时限："), page), 2, 0, Qt::AlignRight);
    grid->addLayout(timeRow, 2, 1);
    grid->addWidget(m_unAnswerBox, 3, 1);
    grid->addWidget(m_anonymousBox, 4, 1);
    // InteractionSaveBtn reaches on_InteractionSaveBtn_clicked by its name; InteractionCloseBtn is
    // hooked to hide() by name in the constructor.
    return formPage(page, grid, pushButton("InteractionSaveBtn", tr("保存"), "primary", page),
                    pushButton("InteractionCloseBtn", tr("关闭"), "plain", page));
}

QWidget* ZUSetUpDlg::buildQuizTab()
{
    auto* page = new QWidget;
    // Hours stop at 2, and minutes and seconds at 59. The lower limits that keep the time at least
    // one minute are set by loadQuizTime and the spin-box slots, not here.
    m_hourBox = timeField("HourSpinBox", 2, tr("时"), page);
    m_minBox = timeField("MinSpinBox", 59, tr("分"), page);
    m_secBox = timeField("SecSpinBox", 59, tr("秒"), page);
    auto* timeRow = new QHBoxLayout();
    timeRow->setSpacing(8);
    timeRow->addWidget(m_hourBox);
    timeRow->addWidget(new QLabel(tr("："), page));
    timeRow->addWidget(m_minBox);
    timeRow->addWidget(new QLabel(tr("："), page));
    timeRow->addWidget(m_secBox);
    timeRow->addWidget(hint(tr("（1分钟~2小时）"), page));
    timeRow->addStretch();

    m_testModeBox = new QComboBox(page);
    m_testModeBox->setObjectName("TestModeComboBox");
    ZUFormFrame::stylePopupList(m_testModeBox);
    // The index is stored as testMode, so item order fixes what a saved value means.
    m_testModeBox->addItems({ tr("逐题作答"), tr("集中作答") });

    QGridLayout* grid = formGrid();
    grid->addWidget(new QLabel(tr("默认考试时间："), page), 0, 0, Qt::AlignRight);
    grid->addLayout(timeRow, 0, 1);
    grid->addWidget(new QLabel(tr("默认考试模式："), page), 1, 0, Qt::AlignRight);
    grid->addWidget(m_testModeBox, 1, 1, Qt::AlignLeft);
    return formPage(page, grid, pushButton("TestAssistantSaveBtn", tr("保存"), "primary", page),
                    pushButton("TestAssistantCloseBtn", tr("关闭"), "plain", page));
}

QWidget* ZUSetUpDlg::buildBindingTab()
{
    auto* page = new QWidget;
    // Each picture is scaled into a fixed 130x130 label, whatever the size of the image.
    auto picture = [page](const char* name, const QString& file) {
        auto* label = new QLabel(page);
        label->setObjectName(name);
        label->setPixmap(QPixmap(ZUFormFrame::imagePath("setup/" + file)));
        label->setScaledContents(true);
        label->setFixedSize(130, 130);
        return label;
    };
    auto* snRow = new QHBoxLayout();
    auto* snLbl = new QLabel(tr("接收器编号："), page);
    snLbl->setObjectName("StationSnLbl");
    // This initial text stays until loadSettings or a devChange signal sets the current receiver's
    // serial number, or an empty string when there is no receiver API.
    m_stationSn = new QLineEdit("100081", page);
    m_stationSn->setObjectName("StationSnLineEdit");
    m_stationSn->setReadOnly(true);
    m_stationSn->setFixedWidth(220);
    snRow->addWidget(snLbl);
    snRow->addWidget(m_stationSn);
    snRow->addStretch();

    auto* pictures = new QHBoxLayout();
    pictures->setSpacing(30);
    pictures->addStretch();
    pictures->addWidget(picture("StationImageLbl", "tav_setup_rec_machine.png"));
    pictures->addWidget(picture("StuMachineImageLbl", "tav_setup_stu_machine.png"));
    pictures->addWidget(picture("TeaMachineImageLbl", "tav_setup_tea_machine.png"));
    pictures->addStretch();

    // A single joiner as a string, used to glue pictures to the text around them.
    const QString joiner(kJoiner);
    // Keys pressed together, "[FN] + [5]", in the phrase that names them.
    auto together = [joiner](ZURichText& text, const char* first, const char* second) -> ZURichText& {
        // Joiners on both sides of each key picture keep picture, plus sign and second picture on
        // one line, and the plus phrase's spaces become no-break spaces. The same ZURichText is
        // returned so the caller can keep chaining.
        return text.text(joiner)
            .picture(keyPicture(first))
            .text(joiner + phrases({ " + " }) + joiner)
            .picture(keyPicture(second));
    };
    auto* teaExplain = new QLabel(page);
    teaExplain->setObjectName("TeaBindingExplainLbl");
    teaExplain->setWordWrap(true);
    // Every text() call passes its phrases through phrases(), so a line wraps only between the
    // listed phrases; paragraph() separates the numbered steps.
    ZURichText teaSteps = steps();
    teaSteps.text(phrases({ tr("1.正确连接接收器"), tr("并系统自动安装完驱动；") }))
        .paragraph()
        .text(phrases({ tr("2.点击“教师机绑定按钮”；") }))
        .paragraph()
        .text(phrases({ tr("3.教师机同时按") }));
    // together() continues the third step on the same builder, so this chain picks up where the
    // previous statement stopped.
    together(teaSteps, "tav_setup_up.png", "tav_setup_pow.png")
        .text(phrases({ tr("系统提示绑定成功；") }))
        .paragraph()
        .text(phrases({ tr("4.如果教师机绑定未成功，"), tr("须再次尝试绑定") }))
        .showIn(teaExplain);
    auto* stuExplain = new QLabel(page);
    stuExplain->setObjectName("StuBindingExplainLbl");
    stuExplain->setWordWrap(true);
    // "[FN] + [5]后，" and "再按[finger]，", each whole.
    auto keys = [joiner, together](ZURichText& text) -> ZURichText& {
        // The closing comma is joined to the finger picture so it cannot start a line on its own.
        // together is captured by value, as a copy of that lambda.
        return together(text, "tav_setup_FN.png", "tav_setup_5.png")
            .text(joiner + phrases({ tr("后，"), tr("再按") }) + joiner)
            .picture(keyPicture("tav_setup_figer.png"))
            .text(joiner + tr("，"));
    };
    ZURichText stuSteps = steps();
    stuSteps.text(phrases({ tr("1.正确连接接收器"), tr("并系统自动安装完驱动；") }))
        .paragraph()
        .text(phrases({ tr("2.快速逐人绑定模式："), tr("点击“学生机快速绑定开始”按钮-->"), tr("对应学生机同时按下") }));
    // keys() takes and returns the builder by reference, so the student steps are written onto the
    // one stuSteps across several statements.
    keys(stuSteps)
        .text(phrases({ tr("完成绑定-->"), tr("依次完成") }))
        .paragraph()
        .text(phrases({ tr("班级内全部学生机绑定；") }));
    stuSteps.paragraph().text(
        phrases({ tr("3.快速单独绑定模式："), tr("点击任意学生图标按钮-->"), tr("对应学生机同时按下") }));
    keys(stuSteps).text(phrases({ tr("完成该名学生绑定；") })).showIn(stuExplain);

    auto* explain = new QGridLayout();
    explain->setHorizontalSpacing(12);
    explain->setVerticalSpacing(10);
    auto* teaLbl = new QLabel(tr("教师机绑定说明："), page);
    teaLbl->setObjectName("TeaBindingLbl");
    auto* stuLbl = new QLabel(tr("学生机绑定说明："), page);
    stuLbl->setObjectName("StuBindingLbl");
    // The captions are top-aligned so they line up with the first line of their wrapped
    // explanation.
    explain->addWidget(teaLbl, 0, 0, Qt::AlignTop | Qt::AlignRight);
    explain->addWidget(teaExplain, 0, 1);
    explain->addWidget(stuLbl, 1, 0, Qt::AlignTop | Qt::AlignRight);
    explain->addWidget(stuExplain, 1, 1);
    explain->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 16, 20, 20);
    layout->setSpacing(10);
    layout->addLayout(snRow);
    layout->addLayout(pictures);
    layout->addLayout(explain);
    layout->addStretch();
    // BindingSetBtn reaches on_BindingSetBtn_clicked by its name; BindingSetCloseBtn is hooked to
    // hide() by name in the constructor.
    layout->addLayout(footer(pushButton("BindingSetBtn", tr("硬件设备绑定"), "primary", page),
                             pushButton("BindingSetCloseBtn", tr("关 闭"), "plain", page)));
    return page;
}

QWidget* ZUSetUpDlg::buildSoundTab()
{
    auto* page = new QWidget;
    // One table row per sound event. Row i of the table, soundCheckBoxes, playButtons and
    // values.sounds all refer to event i, and loadSettings, values() and PlaySoundBtnClicked rely
    // on that alignment.
    const QVector<ZUSetUpSer::SoundEvent>& events = ZUSetUpSer::soundEvents();
    m_soundTable = new QTableWidget(events.size(), 3, page);
    m_soundTable->setObjectName("ParaSetTableWidget");
    m_soundTable->setHorizontalHeaderLabels({ tr("类别"), tr("路径"), tr("播放") });
    m_soundTable->horizontalHeader()->setFixedHeight(34);
    m_soundTable->horizontalHeader()->setStretchLastSection(true);
    m_soundTable->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_soundTable->verticalHeader()->setVisible(false);
    // Cells cannot be edited, selected or focused, so the check boxes and play buttons in the cell
    // widgets are the only controls.
    m_soundTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_soundTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_soundTable->setFocusPolicy(Qt::NoFocus);
    m_soundTable->setColumnWidth(0, 160);
    m_soundTable->setColumnWidth(1, 450);
    // A path is one line (wrapped at its slashes the file name would fall below the row); when it is longer
    // than its column it loses the start of the folder, not the file name.
    m_soundTable->setWordWrap(false);
    m_soundTable->setTextElideMode(Qt::ElideLeft);
    // Only columns 0 and 2 are filled here; loadSettings puts the paths into column 1.
    for (int row = 0; row < events.size(); ++row) {
        m_soundTable->setRowHeight(row, 33);
        // The check box sits in a wrapper widget so the layout margin can inset it by 10 pixels.
        auto* checkCell = new QWidget;
        auto* checkLayout = new QHBoxLayout(checkCell);
        checkLayout->setContentsMargins(10, 0, 0, 0);
        auto* check = new QCheckBox(tr(events.at(row).label), checkCell);
        check->setObjectName(events.at(row).checkBox);
        checkLayout->addWidget(check);
        m_soundTable->setCellWidget(row, 0, checkCell);
        auto* playCell = new QWidget;
        auto* playLayout = new QHBoxLayout(playCell);
        playLayout->setContentsMargins(10, 0, 0, 0);
        auto* play = new QPushButton(playCell);
        // The name comes from the event table. PlaySoundBtnClicked finds the row by matching the
        // sender against this name, so each event needs a name of its own.
        play->setObjectName(events.at(row).playButton);
        play->setProperty("play", true);
        play->setCursor(Qt::PointingHandCursor);
        play->setToolTip(tr("播放"));
        playLayout->addWidget(play);
        playLayout->addStretch();
        m_soundTable->setCellWidget(row, 2, playCell);
        // Appended in row order, which keeps both lists aligned with the table rows.
        soundCheckBoxes.append(check);
        playButtons.append(play);
    }
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(new QLabel(tr("互动声音设置："), page));
    layout->addWidget(m_soundTable, 1);
    layout->addLayout(footer(pushButton("ParaSetSaveBtn", tr("保存"), "primary", page),
                             pushButton("ParaSetCloseBtn", tr("关闭"), "plain", page)));
    return page;
}

void ZUSetUpDlg::loadSettings()
{
    // All four tabs are filled from a single load of the config map. Sound rows are filled by
    // index, so values.sounds must have no more entries than the table has rows.
    const ZUSetUpSer::Values values = ZUSetUpSer::load(TAVMemInfo::getInstance()->configMap);
    m_modeBox->setCurrentIndex(values.answerMethod);
    m_feedbackBox->setCurrentIndex(values.feedbackType);
    m_timeBox->setValue(values.timeLimit);
    m_unAnswerBox->setChecked(values.doNotShowUnAnswer);
    m_anonymousBox->setChecked(values.anonymousFeedback);
    // The serial number is reread on every load, not only when the device changes.
    getStationSn();
    for (int row = 0; row < values.sounds.size(); ++row) {
        // The cell shows the full path under the application's sound folder; values() and
        // PlaySoundBtnClicked reduce it back to a file name with ZUSetUpSer::fileName. Each load
        // replaces the row's previous item.
        m_soundTable->setItem(
            row, 1,
            new QTableWidgetItem(QCoreApplication::applicationDirPath() + "/sound/" + values.sounds.at(row).file));
        soundCheckBoxes.at(row)->setChecked(values.sounds.at(row).play);
    }
    loadQuizTime(values.testTime);
    m_testModeBox->setCurrentIndex(values.testMode);
}

void ZUSetUpDlg::loadQuizTime(int seconds)
{
    // Example: 5400 seconds gives h 1, m 30, s 0; 45 seconds gives 0, 0, 45.
    const int h = seconds / 3600;
    const int m = seconds % 3600 / 60;
    const int s = seconds % 60;
    // The limits left by the previous opening would clamp the stored time.
    setRange(m_hourBox, { 0, 2 });
    setRange(m_minBox, { 0, 59 });
    setRange(m_secBox, { 0, 59 });
    // An exact number of hours, such as 3600 (1:00:00), raises the hour minimum to 1.
    if (h != 0 && m == 0 && s == 0)
        m_hourBox->setMinimum(1);
    // Under an hour, 45 s (0:00:45) raises the second minimum to 1, and 1200 (0:20:00) raises the
    // minute minimum to 1.
    if (h == 0) {
        if (m == 0)
            m_secBox->setMinimum(1);
        if (s == 0) {
            m_minBox->setMinimum(1);
            if (m == 0)
                m_hourBox->setMinimum(1);
        }
    }
    // The hour is set first, so its valueChanged slot sets the minute and second ranges before
    // those values are written. Each setValue clamps to the current range and emits only when the
    // value actually changes.
    m_hourBox->setValue(h);
    m_minBox->setValue(m);
    m_secBox->setValue(s);
}

void ZUSetUpDlg::setRange(QSpinBox* box, ZUSetUpSer::Range range)
{
    // Both limits are replaced. QSpinBox clamps the current value into the new range, which emits
    // valueChanged and runs the matching slot whenever the value moves.
    box->setMaximum(range.max);
    box->setMinimum(range.min);
}

void ZUSetUpDlg::on_HourSpinBox_valueChanged(int hour)
{
    // The minute and second bounds depend on the hour, as ZUSetUpSer computes them. Narrowing them
    // clamps the current minutes and seconds, which in turn fires their own slots.
    const ZUSetUpSer::Range minutes = ZUSetUpSer::minuteRange(hour);
    const ZUSetUpSer::Range seconds = ZUSetUpSer::secondRange(hour);
    m_minBox->setMaximum(minutes.max);
    m_secBox->setMaximum(seconds.max);
    m_secBox->setMinimum(seconds.min);
    m_minBox->setMinimum(minutes.min);
}

void ZUSetUpDlg::on_MinSpinBox_valueChanged(int minutes)
{
    // The allowed hour range depends on the minutes and the current seconds.
    setRange(m_hourBox, ZUSetUpSer::hourRange(minutes, m_secBox->value()));
}

void ZUSetUpDlg::on_SecSpinBox_valueChanged(int seconds)
{
    // A change in the seconds can change which minute minimum applies for the current hour, and
    // both values feed the hour's range.
    m_minBox->setMinimum(ZUSetUpSer::minuteRange(m_hourBox->value()).min);
    setRange(m_hourBox, ZUSetUpSer::hourRange(m_minBox->value(), seconds));
}

ZUSetUpSer::Values ZUSetUpDlg::values() const
{
    // Every tab's widgets are read, whichever tab is saving.
    ZUSetUpSer::Values values;
    values.answerMethod = m_modeBox->currentIndex();
    values.feedbackType = m_feedbackBox->currentIndex();
    values.timeLimit = m_timeBox->value();
    values.doNotShowUnAnswer = m_unAnswerBox->isChecked();
    values.anonymousFeedback = m_anonymousBox->isChecked();
    // The inverse of loadQuizTime: 1 h 30 min 0 s gives 5400.
    values.testTime = m_hourBox->value() * 3600 + m_minBox->value() * 60 + m_secBox->value();
    values.testMode = m_testModeBox->currentIndex();
    for (int row = 0; row < soundCheckBoxes.size(); ++row) {
        ZUSetUpSer::Sound sound;
        // A row has no item until loadSettings has run; the file name is then derived from an
        // empty string.
        const QTableWidgetItem* item = m_soundTable->item(row, 1);
        sound.file = ZUSetUpSer::fileName(item ? item->text() : QString());
        sound.play = soundCheckBoxes.at(row)->isChecked();
        values.sounds.append(sound);
    }
    return values;
}

void ZUSetUpDlg::save(ZUSetUpSer::Tab tab)
{
    // The tab tag goes to ZUSetUpSer::save together with all values, and the tip reports whether
    // it succeeded.
    if (ZUSetUpSer::save(tab, values())) {
        m_tip->setButtons(ZUTipDlg::Yes, 1);
        m_tip->setText(tr("配置保存成功"), tr("信息"));
    } else {
        m_tip->setButtons(ZUTipDlg::Yes, 0);
        m_tip->setText(tr("配置保存失败，设置未改变"), tr("错误"));
    }
    // show() returns at once, unlike the exec() used when a sound file is missing.
    m_tip->show();
}

void ZUSetUpDlg::on_InteractionSaveBtn_clicked()
{
    save(ZUSetUpSer::InteractionTab);
}

void ZUSetUpDlg::on_TestAssistantSaveBtn_clicked()
{
    save(ZUSetUpSer::QuizTab);
}

void ZUSetUpDlg::on_ParaSetSaveBtn_clicked()
{
    save(ZUSetUpSer::SoundTab);
}

void ZUSetUpDlg::on_BindingSetBtn_clicked()
{
    ZUStuLinkDlg* binding = ZUStuLinkDlg::getInstance();
    // onShow() is called on the shared binding dialog instance, and raise() then brings it to the
    // front.
    binding->onShow();
    binding->raise();
}

void ZUSetUpDlg::on_decTimeBtn_clicked()
{
    // setValue clamps to the spin box range, so a press at either limit leaves the value
    // unchanged.
    m_timeBox->setValue(m_timeBox->value() - 1);
}

void ZUSetUpDlg::on_addTimeBtn_clicked()
{
    m_timeBox->setValue(m_timeBox->value() + 1);
}

void ZUSetUpDlg::PlaySoundBtnClicked()
{
    // Row 0 is the fallback when the sender is gone or its name matches no play button. With
    // duplicate names, the last matching row wins.
    int row = 0;
    const QString name = sender() ? sender()->objectName() : QString();
    for (int i = 0; i < playButtons.size(); ++i) {
        if (playButtons.at(i)->objectName() == name)
            row = i;
    }
    const QTableWidgetItem* item = m_soundTable->item(row, 1);
    // The path is rebuilt from the file name by ZUSetUpSer::soundPath rather than taken from the
    // cell text as shown.
    const QString path = ZUSetUpSer::soundPath(ZUSetUpSer::fileName(item ? item->text() : QString()));
    // An empty path, or one that is not a regular file, gets the blocking "file not found" tip
    // instead.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        ZUSound::getInstance()->playFile(path);
        return;
    }
    m_tip->setButtons(ZUTipDlg::Yes, 0);
    m_tip->setText(tr("音乐文件不存在！"), tr("消息"));
    m_tip->exec();
}

void ZUSetUpDlg::getStationSn(bool)
{
    // The device-changed flag is ignored; the number is reread in either case.
    getStationSn();
}

void ZUSetUpDlg::getStationSn()
{
    ZUHdApi* api = ZUHdManager::getInstance()->currentApi();
    // Empty when there is no current receiver API.
    m_stationSn->setText(api ? api->serialNumber() : QString());
}
