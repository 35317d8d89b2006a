/*
 * Shows the kits a batch writer finds, lets the user write one grid pattern to them, and saves the
 * attempts as a CSV record. The writer owns the kits and the window mirrors them, table row n
 * standing for m_writer.kits().at(n). open() takes the pattern and shows the window, showing
 * starts the watch for kits, and closing stops it. From then on the writer's signals drive the
 * display: progress is gathered in m_dirty and drawn by a short timer, while a finished kit is
 * drawn at once and announced in the banner.
 */
#include "kitbatchwindow.h"

#include "eepcodec.h"
#include "filemessages.h"
#include "gridpattern.h"
#include "kitbatchtexts.h"
#include "utilities.h"
#include "kitprotocol.h"
#include "dialogplace.h"
#include "messages.h"
#include "serialline.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mirelo {

namespace {

// The table's rows of text: at least, and at first where the screen has room.
constexpr int leastTableLines = 5;
// The table's minimum height covers the smaller number; open() adds the difference, 12 - 5 = 7
// line heights, to the first size.
constexpr int firstTableLines = 12;

// Strong enough to be told apart from across a classroom, with white text on them.
const QColor doneColour(0x1b, 0x7f, 0x3b);
const QColor failedColour(0xc6, 0x28, 0x28);
// Light, unlike the two above, so showRow puts black text on it.
const QColor busyColour(0xff, 0xe0, 0x82);

// An invalid time gives an empty text, so a cell without an end time stays blank.
QString timeText(const QDateTime& when)
{
    return when.isValid() ? when.toString(QStringLiteral("HH:mm:ss")) : QString();
}

} // namespace

// Qt::Window makes this a window of its own although it has a parent. `editorLine` may be null,
// and `fileName` may be an empty function, which takePattern checks for.
KitBatchWindow::KitBatchWindow(QWidget* owner, const GridModel& grid, SerialLine* editorLine,
                               BusyGate* gate, std::function<QString()> fileName)
    : QWidget(owner, Qt::Window)
    , m_grid(grid)
    , m_fileName(std::move(fileName))
{
    setObjectName(QStringLiteral("kitBatchWindow"));
    setWindowTitle(tr("キット一括書込み"));
    m_writer.setEditor(editorLine, gate);
    if (editorLine) {
        m_writer.setPortMapping(editorLine->portMapping());
    }

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("bannerLabel"));
    // A kit without a COM number is announced by its device's name, which must not be read as rich
    // text.
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setAlignment(Qt::AlignCenter);
    // kitFinished colours the banner through its palette; without this the label would not paint
    // that background.
    m_banner->setAutoFillBackground(true);
    QFont big = m_banner->font();
    big.setPointSizeF(big.pointSizeF() * 2.2);
    big.setBold(true);
    m_banner->setFont(big);
    m_banner->setMargin(8);
    // Hidden until the first kit finishes.
    m_banner->setVisible(false);

    m_sourceLabel = new QLabel(this);
    m_sourceLabel->setObjectName(QStringLiteral("sourceLabel"));
    // A file name comes from outside.
    m_sourceLabel->setTextFormat(Qt::PlainText);
    m_sourceLabel->setWordWrap(true);
    m_takeButton = new QPushButton(tr("パターンを取り直す(&P)"), this);
    m_takeButton->setObjectName(QStringLiteral("takePatternButton"));
    m_takeButton->setToolTip(tr("グリッドの今の内容を、これから書き込むキットのパターンにします"));
    connect(m_takeButton, &QPushButton::clicked, this, &KitBatchWindow::takePattern);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("kitTable"));
    m_table->setAccessibleName(tr("キット"));
    m_table->setHorizontalHeaderLabels(
        {tr("機器"), tr("COM"), tr("ファームウェア"), tr("状態"), tr("終了時刻")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->setVisible(false);
    // Sized to their texts when a kit is added, not on every change of a row: a column sized to
    // its contents measures every row whenever one changes.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // This column takes the width the others leave, which is why addRow and kitFinished leave it
    // out when they size columns to their contents.
    m_table->horizontalHeader()->setSectionResizeMode(StateColumn, QHeaderView::Stretch);
    // A few rows at least, for the smallest screens (a laptop's at 200 %); it opens with more.
    m_table->setMinimumHeight(fontMetrics().height() * leastTableLines);

    m_nonKits = new QLabel(this);
    m_nonKits->setObjectName(QStringLiteral("nonKitLabel"));
    m_searching = new QLabel(tr("キットを探しています…"), this);
    m_searching->setObjectName(QStringLiteral("searchingLabel"));
    m_searching->setVisible(false);

    m_autoBox = new QCheckBox(tr("つないだキットに自動で書込む(&A)"), this);
    m_autoBox->setObjectName(QStringLiteral("autoWriteBox"));
    m_autoBox->setToolTip(tr("この画面を開いている間、つないだキットを見つけしだい書き込んで照合します"));
    connect(m_autoBox, &QCheckBox::toggled, this, [this](bool on) {
        m_writer.setAutoWrite(on);
        updateButtons();
    });

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_session = new QLabel(this);
    m_session->setObjectName(QStringLiteral("sessionLabel"));

    m_startButton = new QPushButton(tr("書込み開始(&S)"), this);
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_startButton->setDefault(true);
    connect(m_startButton, &QPushButton::clicked, this, [this] { m_writer.writeAll(); });
    m_rewriteButton = new QPushButton(tr("失敗したキットに再書込み(&R)"), this);
    m_rewriteButton->setObjectName(QStringLiteral("rewriteButton"));
    connect(m_rewriteButton, &QPushButton::clicked, this, [this] { m_writer.rewriteFailed(); });
    m_saveButton = new QPushButton(tr("記録を保存(&L)..."), this);
    m_saveButton->setObjectName(QStringLiteral("saveRecordButton"));
    connect(m_saveButton, &QPushButton::clicked, this, &KitBatchWindow::askAndSaveRecord);
    m_closeButton = new QPushButton(tr("閉じる"), this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_sourceLabel, 1);
    sourceRow->addWidget(m_takeButton);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(m_nonKits);
    countRow->addStretch(1);
    countRow->addWidget(m_searching);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_startButton);
    buttons->addWidget(m_rewriteButton);
    buttons->addWidget(m_saveButton);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    auto* whole = new QVBoxLayout(this);
    whole->addWidget(m_banner);
    whole->addLayout(sourceRow);
    whole->addWidget(m_table, 1);
    whole->addLayout(countRow);
    whole->addWidget(m_autoBox);
    whole->addWidget(m_summary);
    whole->addWidget(m_session);
    whole->addLayout(buttons);

    // At most about 30 redraws of changed rows a second, however fast the writer reports progress.
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(33);
    connect(&m_refresh, &QTimer::timeout, this, &KitBatchWindow::refreshRows);

    // These connections stand before the window can be shown, and so before showEvent starts the
    // watch. A kitAdded that was missed would leave the table without that kit's row.
    connect(&m_writer, &KitBatchWriter::kitAdded, this, &KitBatchWindow::addRow);
    connect(&m_writer, &KitBatchWriter::kitChanged, this, &KitBatchWindow::rowChanged);
    connect(&m_writer, &KitBatchWriter::kitFinished, this, &KitBatchWindow::kitFinished);
    connect(&m_writer, &KitBatchWriter::runFinished, this, &KitBatchWindow::runFinished);
    connect(&m_writer, &KitBatchWriter::runningChanged, this, &KitBatchWindow::updateButtons);
    connect(&m_writer, &KitBatchWriter::nonKitCountChanged, this, &KitBatchWindow::updateCounts);
    connect(&m_writer, &KitBatchWriter::searchingChanged, m_searching, &QWidget::setVisible);

    // Gives the labels and buttons their first state without waiting for a signal.
    updateCounts();
    updateButtons();
}

KitBatchWindow::~KitBatchWindow() = default;

void KitBatchWindow::open()
{
    // A window that is already visible keeps the pattern it has, so asking for it again does not
    // change what the next kits get. The pattern is taken before show(), because showing starts
    // the watch and, with automatic writing on, kits may then be written.
    if (!isVisible()) {
        takePattern();
    }
    // Sized and centred once; later openings keep the size and place the user left.
    if (!m_placed) {
        m_placed = true;
        // Room for a device's name, its firmware and a failure's reason on one line, within
        // the screen.
        QSize size = sizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 90, 0));
        size.rheight() += fontMetrics().height() * (firstTableLines - leastTableLines);
        // The bound is nine tenths of the free screen area: 1920 x 1040 gives 1728 x 936.
        if (const QScreen* screen = (parentWidget() ? parentWidget()->screen() : this->screen())) {
            size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
        }
        // Comes after the screen bound, so on a very small screen the layout's minimum wins over
        // the nine tenths.
        resize(size.expandedTo(minimumSizeHint()));
        centreOnOwner(this);
    }
    // For a window already open, show() changes nothing and the next two calls bring it to the
    // front.
    show();
    raise();
    activateWindow();
}

// Fixes the pattern as the grid stands now. Later edits of the grid reach the kits after this has
// run again, by the button or by the next opening. The file name and the time are taken in the
// same step, so the label describes the pattern the writer has.
void KitBatchWindow::takePattern()
{
    m_writer.setPattern(patternFromGridTexts(m_grid));
    m_source = m_fileName ? m_fileName() : QString();
    m_takenAt = QDateTime::currentDateTime();
    updateSource();
}

void KitBatchWindow::updateSource()
{
    const QString taken = timeText(m_takenAt);
    // The name and the time go into one arg call. Chained calls would search the inserted name
    // again, and a file called "a%2.eep" would have the time put into its name.
    m_sourceLabel->setText(
        m_source.isEmpty()
            ? tr("書き込むパターン：グリッドの内容（%1 に取得）").arg(taken)
            : tr("書き込むパターン：グリッドの内容、%1（%2 に取得）").arg(m_source, taken));
}

void KitBatchWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_writer.startWatching();
}

void KitBatchWindow::closeEvent(QCloseEvent* event)
{
    // Kits under way are finished; no new ones are looked for until the window opens again.
    m_writer.stopWatching();
    QWidget::closeEvent(event);
}

void KitBatchWindow::addRow(int index)
{
    // The new row's cells are filled with items before showRow runs, since showRow uses them
    // without a null check. The table owns the items.
    m_table->insertRow(index);
    for (int column = 0; column < ColumnCount; ++column) {
        m_table->setItem(index, column, new QTableWidgetItem);
    }
    showRow(index);
    for (const int column : {DeviceColumn, PortColumn, FirmwareColumn, TimeColumn}) {
        m_table->resizeColumnToContents(column);
    }
    updateButtons();
}

// Repeated changes of one row merge in the set: ten progress steps within one interval cost one
// redraw.
void KitBatchWindow::rowChanged(int index)
{
    m_dirty.insert(index);
    // A running timer is left alone. Restarting it on each change would push the redraw back for
    // as long as changes kept coming.
    if (!m_refresh.isActive()) {
        m_refresh.start();
    }
}

void KitBatchWindow::refreshRows()
{
    // The set is emptied into a copy first, because showRow removes its index from m_dirty and
    // would otherwise change the set this loop walks through.
    const QSet<int> dirty = std::exchange(m_dirty, {});
    for (const int index : dirty) {
        showRow(index);
    }
    updateButtons();
}

// Writes the kit's present state into its row. It is called by the timer for gathered changes and
// directly when a kit is added or finishes.
void KitBatchWindow::showRow(int index)
{
    if (index < 0 || index >= m_table->rowCount()) {
        return;
    }
    // The row is about to be current, so a refresh still pending need not draw it again.
    m_dirty.remove(index);
    const BatchKit& kit = m_writer.kits().at(index);
    QString device = kit.candidate.device;
    // Both notes can apply, one behind the other: a kit on the editor's line that was pulled out
    // reads "...（エディタの接続）（外されています）".
    if (kit.onEditorLine) {
        device = tr("%1（エディタの接続）").arg(device);
    }
    if (!kit.present) {
        device = tr("%1（外されています）").arg(device);
    }
    // The order must match the column numbers and the header labels. The end time is shown for
    // finished kits alone, so a kit being written again does not show the time of its earlier
    // attempt.
    const QString texts[ColumnCount] = {
        device,
        KitBatchTexts::portText(kit.candidate),
        KitProtocol::firmwareText(kit.firmware),
        KitBatchTexts::stateText(kit),
        kit.state == BatchKit::State::Done || kit.state == BatchKit::State::Failed
            ? timeText(kit.endedAt)
            : QString(),
    };
    // A default QColor is invalid. For a waiting kit both stay so and become empty QVariants
    // below, which gives the cell back the table's own colours.
    QColor background;
    QColor foreground;
    switch (kit.state) {
    case BatchKit::State::Done:
        background = doneColour;
        foreground = Qt::white;
        break;
    case BatchKit::State::Failed:
        background = failedColour;
        foreground = Qt::white;
        break;
    case BatchKit::State::Writing:
    case BatchKit::State::Verifying:
        background = busyColour;
        foreground = Qt::black;
        break;
    case BatchKit::State::Waiting:
        break;
    }
    const bool finished =
        kit.state == BatchKit::State::Done || kit.state == BatchKit::State::Failed;
    const QString tip =
        kit.state == BatchKit::State::Failed ? KitBatchTexts::detailsText(kit.failure) : QString();
    const QVariant backgroundValue = background.isValid() ? QVariant(background) : QVariant();
    const QVariant foregroundValue = foreground.isValid() ? QVariant(foreground) : QVariant();
    QFont font = m_table->font();
    font.setBold(finished);
    font.setItalic(!kit.present);
    // Only what changed: each change is a repaint, and with a screen reader an event.
    for (int column = 0; column < ColumnCount; ++column) {
        QTableWidgetItem* item = m_table->item(index, column);
        if (item->text() != texts[column]) {
            item->setText(texts[column]);
        }
        // The colour is stored through setData as a QColor, the type it is compared with.
        // setBackground would store a brush, and the comparison would then find a change each
        // time.
        if (item->data(Qt::BackgroundRole) != backgroundValue) {
            item->setData(Qt::BackgroundRole, backgroundValue);
        }
        if (item->data(Qt::ForegroundRole) != foregroundValue) {
            item->setData(Qt::ForegroundRole, foregroundValue);
        }
        if (item->font() != font) {
            item->setFont(font);
        }
        if (item->toolTip() != tip) {
            item->setToolTip(tip);
        }
    }
}

void KitBatchWindow::kitFinished(int index, const KitWriteAttempt& attempt)
{
    // Drawn now and not by the timer, so that the columns below are measured with the final texts
    // and font.
    showRow(index);
    // A finished row is bold: its texts are wider than when the columns were sized.
    for (const int column : {DeviceColumn, PortColumn, FirmwareColumn, TimeColumn}) {
        m_table->resizeColumnToContents(column);
    }
    const BatchKit& kit = m_writer.kits().at(index);
    const QString port = KitBatchTexts::portText(kit.candidate);
    // The COM name is preferred for its shortness. A success reads "COM3 完了", a failure "COM3
    // 失敗：外されました".
    const QString name = port.isEmpty() ? kit.candidate.device : port;
    m_banner->setText(attempt.ok ? tr("%1 完了").arg(name)
                                 : tr("%1 %2").arg(name, KitBatchTexts::stateText(kit)));
    QPalette palette = m_banner->palette();
    palette.setColor(QPalette::Window, attempt.ok ? doneColour : failedColour);
    palette.setColor(QPalette::WindowText, Qt::white);
    m_banner->setPalette(palette);
    m_banner->setVisible(true);
    // With automatic writing on, each success beeps by itself; otherwise runFinished beeps once
    // for the whole run.
    if (m_writer.autoWrites() && attempt.ok) {
        QApplication::beep();
    }
    updateCounts();
}

void KitBatchWindow::runFinished(int done, int failed, qint64 elapsedMs)
{
    m_summary->setText(tr("%1 台完了、%2 台失敗（%3 秒）")
                           .arg(done)
                           .arg(failed)
                           .arg(elapsedSecondsText(elapsedMs)));
    if (!m_writer.autoWrites()) {
        QApplication::beep();
    }
    updateButtons();
}

void KitBatchWindow::updateCounts()
{
    m_nonKits->setText(tr("キットでない機器 %1 台").arg(m_writer.nonKitCount()));
    m_session->setText(tr("この画面で完了したキット：%1 台").arg(m_writer.doneCount()));
}

// Start needs a kit that is plugged in and not running, rewriting one that is plugged in and
// failed. A failed kit that has been pulled out therefore enables neither. Kits change state
// without a signal of their own for the buttons, so the methods that draw rows call this too.
void KitBatchWindow::updateButtons()
{
    bool writable = false;
    bool failed = false;
    for (const BatchKit& kit : m_writer.kits()) {
        writable = writable || (kit.present && !kit.isRunning());
        failed = failed || (kit.present && kit.state == BatchKit::State::Failed);
    }
    m_startButton->setEnabled(writable);
    m_rewriteButton->setEnabled(failed);
    m_saveButton->setEnabled(!m_writer.attempts().isEmpty());
}

void KitBatchWindow::askAndSaveRecord()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder where the system names no documents folder. The name goes down
    // to the minute, so two saves within one minute suggest the same file.
    const QString suggested =
        QDir(folder.isEmpty() ? QDir::homePath() : folder)
            .filePath(QStringLiteral("kits-%1.csv")
                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    QFileDialog dialog(this, tr("記録を保存"), suggested);
    dialog.setObjectName(QStringLiteral("recordDialog"));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({tr("csv File (*.csv)"), tr("All Files (*)")});
    // Added to a name typed without an extension: "kits" becomes "kits.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    saveRecord(dialog.selectedFiles().first());
}

// Writes all attempts the writer holds, so a later save contains the earlier ones as well. On
// failure the user has seen the reason by the time false is returned.
bool KitBatchWindow::saveRecord(const QString& fileName)
{
    const EepSaveResult saved =
        saveFileReported(fileName, KitBatchTexts::recordCsv(m_writer.attempts()));
    if (!saved.saved) {
        showMessageBox(this, QMessageBox::Warning, tr("記録を保存"), saveFailureText(saved));
        return false;
    }
    return true;
}

} // namespace mirelo
