/*
 * Runs a full-screen, application-modal student sign-in window. A green left panel holds the
 * start, reset and exit buttons, the seat-grid size controls and the attendance counts; a right
 * panel holds a table with one ZUStuSign tile per seat. The sign-in state, seat grid and counts
 * live in ZUStuSignSer, and the dialog only mirrors them, redrawing single seats through showSeat
 * or the whole grid through showGrid. initSign must run at the start of each session. After that,
 * keypad presses from ZUHdManager mark seats, teacher keys start, stop or close, and a device
 * change stops signing. Closing is refused while signing and saves the seat plan first; database
 * write problems for sign-ins and seat plans arrive through TavWriteNotice and appear as
 * self-closing notices.
 */
#include "ZUStuSignDlg.h"

#include "TavWriteCause.h"
#include "TavWriteNotice.h"
#include "ZUFormFrame.h"
#include "ZUHdApi.h"
#include "ZUHdManager.h"
#include "ZURichText.h"
#include "ZUStuSign.h"
#include "ZUStuSignSer.h"
#include "ZUTAVAutoMsg.h"
#include "ZUTipDlg.h"
#include "ZUToolBarReturn.h"
#include "ZUViewTableWidget.h"

#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Colours handed to each tile together with the signed or unsigned image.
const char* const kSignedColour = "rgb(118, 86, 66)";
const char* const kUnsignedColour = "rgb(192, 192, 192)";

// Most rules are scoped under #ChooseWidget, the left panel, so its white-on-green labels and
// buttons do not leak into the seat table.
QString formStyle()
{
    return ZUFormFrame::styleSheet(R"(
#ChooseWidget { background-color: rgb(57, 186, 96); }
#ChooseWidget QLabel { color: #ffffff; font-size: 16px; }
#ChooseWidget QLabel#TitleTit { font-size: 24px; font-weight: bold; }
#ChooseWidget QLabel#InstructionLbl { font-size: 14px; color: #e8f6ec; }
#ChooseWidget QLabel#ManualSortLbl { font-size: 18px; font-weight: bold; }
#ChooseWidget QLabel#AttendanceLbl { font-size: 22px; font-weight: bold; }
#ChooseWidget QPushButton { color: rgb(57, 186, 96); background-color: #ffffff; border: none; border-radius: 6px;
                            font-size: 18px; }
#ChooseWidget QPushButton:hover { background-color: #e8f6ec; }
#ChooseWidget QPushButton:pressed { background-color: #d3efdc; }
#ChooseWidget QPushButton:disabled { color: #a9a9a9; background-color: #e6eaed; }
#ChooseWidget QPushButton#ColDecBtn, #ChooseWidget QPushButton#RowDecBtn { background: transparent;
    border-image: url(@sign/tav_dec_n.png); border-radius: 0; }
#ChooseWidget QPushButton#ColDecBtn:hover, #ChooseWidget QPushButton#RowDecBtn:hover {
    border-image: url(@sign/tav_dec_s.png); }
#ChooseWidget QPushButton#ColAddBtn, #ChooseWidget QPushButton#RowAddBtn { background: transparent;
    border-image: url(@sign/tav_add_n.png); border-radius: 0; }
#ChooseWidget QPushButton#ColAddBtn:hover, #ChooseWidget QPushButton#RowAddBtn:hover {
    border-image: url(@sign/tav_add_s.png); }
#ChooseWidget QSpinBox { color: #ffffff; background: transparent; border: none; font-size: 18px; }
#PersonWidget { background-color: #ffffff; }
#ClassNameLbl { color: rgb(57, 186, 96); font-size: 20pt; font-weight: bold; }
#TimeLbl { color: rgb(153, 153, 153); font-size: 15px; }
#SignExitBtn { color: #ffffff; background-color: rgb(57, 186, 96); border: none; border-radius: 4px;
               font-size: 18px; font-weight: bold; padding: 0; }
#SignExitBtn:hover { background-color: #2c9a4d; }
#SignExitBtn:disabled { background-color: #d6d6d6; }
#StuSignTableWidget { background-color: #ffffff; }
)");
}

} // namespace

ZUStuSignDlg::ZUStuSignDlg()
    : QDialog(nullptr)
    , m_ser(new ZUStuSignSer(this))
    , m_tip(ZUTipDlg::getInstance())
    , m_successImage(ZUFormFrame::imagePath("sign/tav_sign_suc.png"))
    , m_failImage(ZUFormFrame::imagePath("sign/tav_sign_fai.png"))
{
    setObjectName("ZUTAVStudentSignDialog");
    setWindowTitle(tr("签到"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    // Covers the primary screen's available area, which leaves the task bar visible. With no
    // primary screen, the default size is kept.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setFixedSize(area.size());
        move(area.topLeft());
    }
    buildForm();
    // Runs after buildForm so the named buttons and spin boxes exist for their on_ slots.
    QMetaObject::connectSlotsByName(this);

    ZUHdManager* hd = ZUHdManager::getInstance();
    connect(hd, &ZUHdManager::devChange, this, &ZUStuSignDlg::MachineChanged);
    connect(hd, &ZUHdManager::sendStudentData, this, &ZUStuSignDlg::setReceivedStuData);
    connect(hd, &ZUHdManager::sendTeacherData, this, &ZUStuSignDlg::setReceivedTeaData);
    // Started by initSign and stopped by closeSign; it ticks into timeUpdate once a second.
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &ZUStuSignDlg::timeUpdate);
    // Parented to the dialog, so it lives as long as the dialog does. The callback turns each
    // reported sign-in or seat-plan write into a notice and ignores its second argument.
    new TavWriteNotice(
        { TavWrite::SignIn, TavWrite::SeatPlan }, TavWriteNotice::PerKindAndLesson,
        [this](TavWrite::Kind kind, int, int cause, bool recorded) {
            notice(waitText(kind, cause, recorded));
            return true;
        },
        this);
}

void ZUStuSignDlg::buildForm()
{
    setStyleSheet(formStyle());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* left = new QWidget(this);
    left->setObjectName("ChooseWidget");
    // A plain QWidget needs this to paint the background colour its style sheet rule gives it.
    left->setAttribute(Qt::WA_StyledBackground);
    left->setFixedWidth(210);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(25, 30, 25, 30);
    leftLayout->setSpacing(12);
    // Small helpers for the left panel: every label and button is parented to it and named, both
    // for the style sheet and for the on_ slots.
    auto label = [left](const char* name, const QString& text = QString()) {
        auto* l = new QLabel(text, left);
        l->setObjectName(name);
        return l;
    };
    auto button = [left](const char* name, const QString& text, QSize size) {
        auto* b = new QPushButton(text, left);
        b->setObjectName(name);
        b->setFixedSize(size);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    leftLayout->addWidget(label("TitleTit", tr("学生签到")), 0, Qt::AlignHCenter);
    QLabel* instruction = label("InstructionLbl");
    ZURichText()
        .text(tr("*学生机签到方法："))
        .paragraph()
        .text(tr("1.直接使用\" "))
        .picture(ZUFormFrame::imagePath("sign/tav_sign_figer.png"))
        .text(tr("\"键；"))
        .showIn(instruction);
    instruction->setWordWrap(true);
    leftLayout->addWidget(instruction);
    leftLayout->addSpacing(10);
    // StartStopBtn, ReSetBtn and SignCloseBtn reach their on_<name>_clicked slots through
    // connectSlotsByName.
    m_startStopBtn = button("StartStopBtn", tr("开 始"), QSize(160, 40));
    m_resetBtn = button("ReSetBtn", tr("重 置"), QSize(160, 40));
    m_closeBtn = button("SignCloseBtn", tr("退 出"), QSize(160, 40));
    leftLayout->addWidget(m_startStopBtn);
    leftLayout->addWidget(m_resetBtn);
    leftLayout->addWidget(m_closeBtn);
    leftLayout->addSpacing(20);
    leftLayout->addWidget(label("ManualSortLbl", tr("手动排序")));

    // Each size row is a caption, a minus button, a read-only spin box and a plus button, and the
    // buttons' names select their slots. The lambda captures locals by reference and is only
    // called inside buildForm, while those locals exist.
    auto sizeRow = [&](const char* title, const QString& text, const char* dec, const char* box, const char* add) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addWidget(label(title, text));
        row->addWidget(button(dec, QString(), QSize(20, 20)));
        auto* spin = new QSpinBox(left);
        spin->setObjectName(box);
        spin->setRange(0, 99);
        // Read-only, with no buttons and no focus, so the value changes only through the minus and
        // plus slots or from code; on_SignColSpinBox_valueChanged and
        // on_SignRowSpinBox_valueChanged react to it.
        spin->setReadOnly(true);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setFocusPolicy(Qt::NoFocus);
        spin->setAlignment(Qt::AlignCenter);
        spin->setFixedWidth(40);
        row->addWidget(spin);
        row->addWidget(button(add, QString(), QSize(20, 20)));
        row->addStretch();
        leftLayout->addLayout(row);
        return spin;
    };
    m_colBox = sizeRow("ColTit", tr("列："), "ColDecBtn", "SignColSpinBox", "ColAddBtn");
    m_rowBox = sizeRow("RowTit", tr("行："), "RowDecBtn", "SignRowSpinBox", "RowAddBtn");
    leftLayout->addSpacing(20);

    auto* stats = new QGridLayout();
    stats->setHorizontalSpacing(4);
    stats->setVerticalSpacing(12);
    auto statRow = [&](int at, const char* title, const QString& text, const char* name) {
        stats->addWidget(label(title, text), at, 0);
        QLabel* value = label(name);
        // Plain text, so a subject name or any other value containing markup is shown exactly as
        // given.
        value->setTextFormat(Qt::PlainText);
        stats->addWidget(value, at, 1);
        return value;
    };
    m_subjectLbl = statRow(0, "SubTitLbl", tr("学科："), "SubLbl");
    m_totalLbl = statRow(1, "TotalNumTit", tr("班级总人数："), "TotalNumLbl");
    m_signedLbl = statRow(2, "SignedNumTit", tr("已签到人数："), "SignedNumLbl");
    m_unsignedLbl = statRow(3, "unSignedNumTit", tr("未签到人数："), "unSignedNumLbl");
    m_attendanceLbl = statRow(4, "AttendanceTit", tr("出勤率："), "AttendanceLbl");
    leftLayout->addLayout(stats);
    leftLayout->addStretch();
    layout->addWidget(left);

    auto* right = new QWidget(this);
    right->setObjectName("PersonWidget");
    right->setAttribute(Qt::WA_StyledBackground);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(20, 10, 10, 10);
    auto* head = new QHBoxLayout();
    m_timeLbl = new QLabel(right);
    m_timeLbl->setObjectName("TimeLbl");
    m_timeLbl->setMinimumWidth(200);
    m_classNameLbl = new QLabel(right);
    m_classNameLbl->setObjectName("ClassNameLbl");
    m_classNameLbl->setAlignment(Qt::AlignCenter);
    m_classNameLbl->setTextFormat(Qt::PlainText);
    m_exitBtn = new QPushButton(QStringLiteral("×"), right);
    m_exitBtn->setObjectName("SignExitBtn");
    m_exitBtn->setFixedSize(26, 23);
    m_exitBtn->setToolTip(tr("退出"));
    auto* headRight = new QHBoxLayout();
    headRight->addStretch();
    headRight->addWidget(m_exitBtn, 0, Qt::AlignTop);
    auto* headRightBox = new QWidget(right);
    headRightBox->setLayout(headRight);
    // The time label and this box share a minimum width of 200, so the stretched class name sits
    // roughly centred between them.
    headRightBox->setMinimumWidth(200);
    head->addWidget(m_timeLbl, 0, Qt::AlignBottom);
    head->addWidget(m_classNameLbl, 1);
    head->addWidget(headRightBox);
    rightLayout->addLayout(head);
    rightLayout->addSpacing(10);
    m_table = new ZUViewTableWidget(right);
    m_table->setObjectName("StuSignTableWidget");
    m_table->setMouseTracking(true);
    m_table->setShowGrid(false);
    // No horizontal scrolling, because showGrid sizes the columns to fill the width.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rightLayout->addWidget(m_table, 1);
    layout->addWidget(right, 1);
}

bool ZUStuSignDlg::receiverConnected() const
{
    ZUHdApi* api = ZUHdManager::getInstance()->currentApi();
    // False when no receiver API is current.
    return api && api->isConnected();
}

void ZUStuSignDlg::initSign(const QString& className)
{
    // The clock starts and the label is filled at once, so the time is not blank for the first
    // second.
    m_clock.start();
    timeUpdate();
    m_classNameLbl->setText(className);
    // While busy is set, the spin-box slots ignore the values set below, so loading the grid size
    // does not grow the grid.
    m_layoutBusy = true;
    m_ser->initSign(width());
    // The maximum is updated before the value so the column count is not clamped by the previous
    // session's limit.
    m_colBox->setMaximum(m_ser->maxCols());
    m_colBox->setValue(m_ser->grid().cols());
    m_rowBox->setValue(m_ser->grid().rows());
    // Tiles and cells from the previous session are dropped so that showGrid builds fresh ones.
    m_tiles.clear();
    m_table->clear();
    m_table->setRowCount(0);
    m_table->setColumnCount(0);
    showGrid();
    m_layoutBusy = false;
    m_subjectLbl->setText(m_ser->subjectName());
    showCounts();
    // Reset and exit are enabled only when no sign-in is running, even when the session opens in
    // the middle of one.
    setIdleButtons(!m_ser->isSigning());
    // Start needs a connected receiver; MachineChanged updates this later.
    m_startStopBtn->setEnabled(receiverConnected());
    // When the stored seat plan could not be read, a notice gives the cause and the advice while
    // the class sits by student number.
    if (!m_ser->planKnown()) {
        const auto why = m_ser->readCause();
        notice(tr("%1，已保存的座位表暂时无法读取，学生按学号就座；不调整座位时原座位表保持不变。\n%2。")
                   .arg(TavWriteCause::text(why), TavWriteCause::advice(why)));
    }
}

ZUStuSign* ZUStuSignDlg::tileAt(int row, int col) const
{
    // Returns nullptr for any position outside the tiles built so far.
    if (row < 0 || col < 0 || row >= m_tiles.size() || col >= m_tiles.at(row).size())
        return nullptr;
    return m_tiles.at(row).at(col);
}

void ZUStuSignDlg::showGrid()
{
    const ZUSeatGrid& grid = m_ser->grid();
    // Cells that go away take their tiles with them (released by the table once control is back in the event
    // loop); the others keep theirs.
    m_table->setRowCount(grid.rows());
    m_table->setColumnCount(grid.cols());
    // m_tiles is kept in the grid's shape: rows and columns beyond the new size are dropped, and
    // new slots start as null pointers.
    m_tiles.resize(grid.rows());
    for (auto& row : m_tiles)
        row.resize(grid.cols());
    if (grid.cols() > 0) {
        // The left panel and the margins are kept out of the width. Example: at 1920 wide with 5
        // columns, each column is (1920 - 245) / 5 = 335 pixels, and integer division leaves any
        // remainder unused.
        const int columnWidth = (width() - 245) / grid.cols();
        for (int c = 0; c < grid.cols(); ++c)
            m_table->setColumnWidth(c, columnWidth);
    }
    for (int r = 0; r < grid.rows(); ++r) {
        // Rows are 120 high, and every seat is redrawn from the grid, not only the new ones.
        m_table->setRowHeight(r, 120);
        for (int c = 0; c < grid.cols(); ++c)
            showSeat(r, c);
    }
}

void ZUStuSignDlg::showSeat(int row, int col)
{
    QPointer<ZUStuSign>& tile = m_tiles[row][col];
    // A fresh cell and tile are built when the slot is empty or the tile has no parent widget; a
    // kept tile only has its contents replaced.
    if (!tile || tile->parentWidget() == nullptr) {
        auto* cell = new QWidget;
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        tile = new ZUStuSign(cell);
        cellLayout->addWidget(tile, 0, Qt::AlignCenter);
        // Dropping one tile onto another reports both positions to swapSeats.
        connect(tile, &ZUStuSign::seatDropped, this, &ZUStuSignDlg::swapSeats);
        m_table->setCellWidget(row, col, cell);
    }
    const SeatTile& seat = m_ser->grid().seat(row, col);
    // Position and occupant are set on every redraw, so a reused tile always matches its grid
    // cell.
    tile->setSeat(row, col);
    tile->setInfo(seat.name, seat.keypadSn, seat.studentId);
    // There are three looks: an empty seat is cleared, a signed student gets the success image and
    // the dark colour, and an unsigned one gets the fail image and grey.
    if (seat.studentId.isEmpty())
        tile->clearState();
    else if (seat.signedIn)
        tile->setState(m_successImage, kSignedColour);
    else
        tile->setState(m_failImage, kUnsignedColour);
}

void ZUStuSignDlg::showCounts()
{
    const int total = m_ser->total();
    const int signedCount = m_ser->signedCount();
    m_totalLbl->setText(QString::number(total));
    m_signedLbl->setText(QString::number(signedCount));
    // The unsigned count is derived: for example, 40 in the class with 35 signed shows 5.
    m_unsignedLbl->setText(QString::number(total - signedCount));
    m_attendanceLbl->setText(m_ser->attendance());
}

void ZUStuSignDlg::setIdleButtons(bool idle)
{
    // While signing, reset and both exit buttons are disabled. closeSign and on_ReSetBtn_clicked
    // also refuse, which covers the teacher's power key.
    m_resetBtn->setEnabled(idle);
    m_closeBtn->setEnabled(idle);
    m_exitBtn->setEnabled(idle);
}

void ZUStuSignDlg::timeUpdate()
{
    m_timeLbl->setText(QDateTime::currentDateTime().toString(tr("yyyy年MM月dd日 hh:mm:ss")));
}

void ZUStuSignDlg::swapSeats(int fromRow, int fromCol, int toRow, int toCol)
{
    // Payloads may come from anywhere: only two seats of this grid are swapped. The tiles stay where they
    // are and only change what they show, so the tile whose drag is still running is never released.
    if (!m_ser->grid().swap(fromRow, fromCol, toRow, toCol))
        return;
    showSeat(fromRow, fromCol);
    showSeat(toRow, toCol);
}

void ZUStuSignDlg::startSign()
{
    // A second start while signing, such as from repeated presses of the teacher's start key, does
    // nothing.
    if (m_ser->isSigning())
        return;
    // Only Started changes the window. The other outcomes explain themselves in a modal box and
    // leave the buttons as they were.
    switch (m_ser->start()) {
    case ZUStuSignSer::Started:
        m_startStopBtn->setText(tr("结束"));
        setIdleButtons(false);
        return;
    case ZUStuSignSer::NoReceiver:
        tell(tr("无法获取接收器信息，\n请检查接收器"), tr("信息"));
        return;
    case ZUStuSignSer::NotStarted:
        tell(tr("签到未能开始，请重试"), tr("错误"));
        return;
    }
}

void ZUStuSignDlg::stopSign()
{
    if (!m_ser->isSigning())
        return;
    m_ser->stop();
    m_startStopBtn->setText(tr("开始"));
    setIdleButtons(true);
}

QString ZUStuSignDlg::keptText(const QString& what, int cause, bool recorded)
{
    // The int cause from the write notice is read as a TavWriteCause::Cause.
    const auto why = TavWriteCause::Cause(cause);
    // recorded chooses between wording that says the data is kept and will be saved later, and
    // wording that says it is kept only in memory. QString::arg fills every %1, so the second text
    // names the item twice.
    const QString kept = recorded
        ? tr("%1已保留，文件可以写入后会自动保存，无需重做。").arg(what)
        : tr("%1只保留在运行中的程序里，也无法暂存到磁盘上；文件可以写入后会自动保存，在此之前请不要退出程序，"
             "否则%1将会丢失。")
              .arg(what);
    // The final text gives the cause, the item, the kept-text and then the advice, on separate
    // lines.
    return tr("%1，%2暂未写入数据库。\n%3\n%4。").arg(TavWriteCause::text(why), what, kept, TavWriteCause::advice(why));
}

QString ZUStuSignDlg::waitText(TavWrite::Kind kind, int cause, bool recorded)
{
    // A refused seat plan gets its own fixed message instead of the general kept-text.
    if (kind == TavWrite::SeatPlan && cause == TavWriteCause::Refused)
        return tr("座位表无法保存：其中有学生在其他班级已有座位。已保存的座位表保持不变。");
    return keptText(kind == TavWrite::SignIn ? tr("签到结果") : tr("座位表"), cause, recorded);
}

void ZUStuSignDlg::notice(const QString& text)
{
    // A notice that closes by itself: the sign-in goes on meanwhile.
    ZUTAVAutoMsg::getInstance()->showMessage(tr("信息提示"), text, kNoticeSeconds, true);
}

void ZUStuSignDlg::tell(const QString& text, const QString& title)
{
    // Modal: this window is, and a box beside it could not be answered.
    m_tip->setButtons(ZUTipDlg::Yes, 0);
    m_tip->setText(text, title);
    m_tip->exec();
}

void ZUStuSignDlg::on_StartStopBtn_clicked()
{
    if (m_ser->isSigning())
        stopSign();
    else
        startSign();
}

void ZUStuSignDlg::setReceivedStuData(StudentInfo stu_info)
{
    // Key presses are ignored while the window is hidden.
    if (!isVisible())
        return;
    // keyPressed returns the cells it changed as points with x as the column and y as the row,
    // hence showSeat(y, x). The counts are redrawn only when something changed.
    const QVector<QPoint> changed = m_ser->keyPressed(stu_info.keypadId);
    for (const QPoint& cell : changed)
        showSeat(cell.y(), cell.x());
    if (!changed.isEmpty())
        showCounts();
}

void ZUStuSignDlg::setReceivedTeaData(TeacherInfo tea_info)
{
    if (!isVisible())
        return;
    // Teacher keys arrive as text commands: "power" closes (refused while signing), "start/pause"
    // only starts, and "stop" stops; any other text does nothing.
    if (tea_info.data == QLatin1String("power"))
        closeSign();
    else if (tea_info.data == QLatin1String("start/pause"))
        startSign();
    else if (tea_info.data == QLatin1String("stop"))
        stopSign();
}

void ZUStuSignDlg::MachineChanged(bool change)
{
    // Any device change stops a running sign-in, and the flag decides whether start is available
    // again.
    if (m_ser->isSigning())
        stopSign();
    m_startStopBtn->setEnabled(change);
}

void ZUStuSignDlg::on_ReSetBtn_clicked()
{
    // The button is also disabled while signing; this check covers direct calls.
    if (m_ser->isSigning())
        return;
    // The reset goes through the service, and then the whole grid and the counts are redrawn from
    // it.
    m_ser->reset();
    showGrid();
    showCounts();
}

void ZUStuSignDlg::closeSign()
{
    if (m_ser->isSigning())
        return;
    // The seats are saved before the window hides, and the tool bar is brought back as it goes.
    m_ser->saveSeats();
    m_clock.stop();
    ZUToolBarReturn::bringBack();
    hide();
}

void ZUStuSignDlg::on_SignCloseBtn_clicked()
{
    closeSign();
}

void ZUStuSignDlg::on_SignExitBtn_clicked()
{
    closeSign();
}

void ZUStuSignDlg::on_ColAddBtn_clicked()
{
    // Capped at maxCols. Raising the spin value runs on_SignColSpinBox_valueChanged, which grows
    // the grid. With maxCols 8, a value of 7 becomes 8, and at 8 nothing happens.
    if (m_ser->maxCols() >= m_colBox->value() + 1)
        m_colBox->setValue(m_colBox->value() + 1);
}

void ZUStuSignDlg::on_RowAddBtn_clicked()
{
    // Capped by ZUSeatGrid::kMaxRows; the value change grows the grid through its slot.
    if (m_rowBox->value() < ZUSeatGrid::kMaxRows)
        m_rowBox->setValue(m_rowBox->value() + 1);
}

void ZUStuSignDlg::on_SignColSpinBox_valueChanged(int newCols)
{
    // Only growth is handled here. Lower values come from showResized after columns were removed,
    // and while m_layoutBusy is set the values just mirror the grid.
    if (m_layoutBusy || newCols <= m_ser->grid().cols())
        return;
    // Keeps the row count and widens the grid to newCols before the table is redrawn.
    m_ser->grid().grow(m_ser->grid().rows(), newCols);
    showGrid();
}

void ZUStuSignDlg::on_SignRowSpinBox_valueChanged(int newRows)
{
    if (m_layoutBusy || newRows <= m_ser->grid().rows())
        return;
    // Keeps the column count and adds rows up to newRows.
    m_ser->grid().grow(newRows, m_ser->grid().cols());
    showGrid();
}

void ZUStuSignDlg::on_ColDecBtn_clicked()
{
    // The grid decides whether a column can be removed; nothing is redrawn when removeColumns
    // returns false.
    showResized(m_ser->grid().removeColumns(1, m_ser->maxCols()));
}

void ZUStuSignDlg::on_RowDecBtn_clicked()
{
    // The grid decides whether a row can be removed; showResized redraws only when it could.
    showResized(m_ser->grid().removeRows(1, m_ser->maxCols()));
}

void ZUStuSignDlg::showResized(bool resized)
{
    if (!resized)
        return;
    // The grid is redrawn first, then the spin boxes are set to its new size with the busy flag
    // up, so their slots do not act on those values.
    m_layoutBusy = true;
    showGrid();
    m_colBox->setValue(m_ser->grid().cols());
    m_rowBox->setValue(m_ser->grid().rows());
    m_layoutBusy = false;
}
