// The windows' layouts at several scales and font sizes: each window is laid out in a child
// process of its own (the scale and the font resolution are fixed when the application starts)
// on a virtual screen of a given size, and checked for controls that overlap, texts that do not
// fit their controls and windows that do not fit the screen.

#include "editorcommands.h"
#include "mainwindow.h"
#include "statusbar.h"
#include "windowplace.h"
#include "busygate.h"
#include "fonts.h"
#include "versioninfo.h"
#include "kitprotocol.h"
#include "portdialog.h"
#include "serialline.h"
#include "gridmodel.h"
#include "patterngridview.h"
#include "patterntable.h"
#include "timelegend.h"
#include "aboutbox.h"
#include "modewindow.h"
#include "helpviewer.h"
#include "generatordialog.h"
#include "previewcommands.h"
#include "previewwindow.h"
#include "onscreen.h"
#include "kitbatchwindow.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>

#include <cstdio>

using namespace mirelo;

namespace {

// --- the child: lays the windows out and reports every fault it finds on standard output ---

QTextStream& out()
{
    // The stream is made on first use and shared by fault(), the dump and the closing count, so
    // their lines come out in the order they were written. Two streams on stdout would each hold a
    // buffer of their own and could mix them.
    static QTextStream stream(stdout);
    return stream;
}

// Raised by fault() alone and read once, at the end of layOutEveryWindow(), where it decides the
// exit status of the child.
int faults = 0;

// A dark palette like the desktops' dark themes.
QPalette darkPalette()
{
    // setColor without a colour group sets the active, inactive and disabled colours alike, so
    // disabled texts look the same as enabled ones here. Roles not named below keep what a default
    // palette gives them.
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(60, 60, 64));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 64));
    p.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    p.setColor(QPalette::Light, QColor(90, 90, 95));
    p.setColor(QPalette::Midlight, QColor(75, 75, 80));
    p.setColor(QPalette::Mid, QColor(55, 55, 58));
    p.setColor(QPalette::Dark, QColor(25, 25, 27));
    p.setColor(QPalette::Shadow, Qt::black);
    return p;
}

// Reports and goes on: a fault does not end the run, so one run lists all that is wrong in the
// windows it reaches. Qt::endl flushes, so the lines already written reach the report even if the
// child crashes later.
void fault(const QString& text)
{
    out() << text << Qt::endl;
    ++faults;
}

// Names a widget for the report, by its object name if it has one, else by the text of a label or
// button, else by its class. An unnamed label reading Mode in a window named settings comes out
// as: label "Mode" in settings.
QString describe(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty()) {
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            name = QStringLiteral("label \"%1\"").arg(label->text());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            name = QStringLiteral("button \"%1\"").arg(button->text());
        } else {
            name = QString::fromLatin1(w->metaObject()->className());
        }
    }
    // Both texts go into one arg() call, which replaces the markers in a single pass. With two
    // calls, a percent sign and digit inside a label's text would be taken for a marker by the
    // second.
    return QStringLiteral("%1 in %2").arg(name, w->window()->objectName());
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The ink of a one-line text must fit the room the control leaves for it.
void checkTextFits(const QWidget* w, const QString& text, QSize room)
{
    const QFontMetrics metrics = w->fontMetrics();
    // The ampersand only marks the access key and is not drawn: "開く(&O)" is measured as "開く(O)".
    const QString shown = QString(text).remove(QLatin1Char('&'));
    // The width is the advance, blanks at the ends included, while the height is that of the drawn
    // ink, not of a whole font line. A text of 40 x 11 fits a room of 40 x 11, as only a larger
    // need is a fault; an empty text needs nothing.
    const int width = metrics.horizontalAdvance(shown);
    const int height = metrics.tightBoundingRect(shown).height();
    if (width > room.width() || height > room.height()) {
        fault(QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
                  .arg(describe(w), shown)
                  .arg(width)
                  .arg(height)
                  .arg(room.width())
                  .arg(room.height()));
    }
}

// Picks the room a control leaves for its text by its kind, then hands text and room to
// checkTextFits(). The order of the casts matters: tool buttons and radio buttons are abstract
// buttons too, so they must be tried before the general button branch, which would forget their
// picture or indicator. Widgets of other kinds pass without a check.
void checkControl(const QWidget* w)
{
    const QStyle* style = w->style();
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty()) {
            return;
        }
        if (label->wordWrap()) {
            // A wrapped text is laid out again at the width the label has now, in a rectangle so
            // tall that the height does not limit it. Only the height can then be too small: three
            // lines of 16 pixels need 48, so a label 45 pixels high is a fault.
            const QRect room = label->contentsRect();
            const int needed = label->fontMetrics()
                                   .boundingRect(QRect(0, 0, room.width(), 100000),
                                                 Qt::TextWordWrap, label->text())
                                   .height();
            if (needed > room.height()) {
                fault(QStringLiteral("%1: its lines need %2 pixels, it has %3")
                          .arg(describe(w))
                          .arg(needed)
                          .arg(room.height()));
            }
            return;
        }
        // Without word wrap the text breaks at its own line feeds alone, so the longest line
        // decides whether the width is enough.
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            checkTextFits(w, line, label->contentsRect().size());
        }
    } else if (const auto* tool = qobject_cast<const QToolButton*>(w);
               tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly) {
        // The frame is taken off on both sides: a button of 60 x 22 with a frame of 2 leaves 56 x
        // 18 for the text.
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        checkTextFits(w, tool->text(), w->size() - QSize(2 * frame, 2 * frame));
    } else if (const auto* tool = qobject_cast<const QToolButton*>(w)) {
        // The caption below the picture.
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        // The height loses the picture as well as the frame. A button of 70 x 52 with a frame of 2
        // and a picture 32 high leaves 66 x 16 for the caption.
        const QSize room(w->width() - 2 * frame,
                         w->height() - 2 * frame - tool->iconSize().height());
        checkTextFits(w, tool->text(), room);
        // A second, different measure: here a whole font line counts, descent included, where
        // checkTextFits() looks at the ink of this caption. A picture of 32 and a line of 16 need
        // a button at least 48 high.
        if (tool->iconSize().height() + w->fontMetrics().height() > w->height()) {
            fault(QStringLiteral("%1: picture and caption do not fit %2")
                      .arg(describe(w), rectText(w->geometry())));
        }
    } else if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
        // The round mark and the gap after it stand in the same width as the text: 13 and 4 pixels
        // of a button 100 wide leave 83.
        const int indicator = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                              style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
        checkTextFits(w, radio->text(), QSize(w->width() - indicator, w->height()));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        checkTextFits(w, button->text(), w->size() - QSize(2 * frame, 2 * frame));
    } else if (const auto* list = qobject_cast<const QComboBox*>(w)) {
        // The style is asked where the text goes, since the arrow's share of the width differs
        // between styles. initFrom() passes on the list's rectangle, state and font. All entries
        // are measured, not just the current one, because choosing another must not cut it off.
        QStyleOptionComboBox option;
        option.initFrom(list);
        const QRect field =
            style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, w);
        for (int i = 0; i < list->count(); ++i) {
            checkTextFits(w, list->itemText(i), field.size());
        }
    } else if (const auto* box = qobject_cast<const QLineEdit*>(w)) {
        // A box is measured with a sample of eights instead of its present content, which may be
        // empty or short. A limit of up to three characters gives "888", a larger one eight
        // digits. With a frame of 2, a box 31 wide leaves 31 - 6 = 25 pixels.
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
        checkTextFits(w, QString(box->maxLength() <= 3 ? 3 : 8, QLatin1Char('8')),
                      w->size() - QSize(2 * frame + 2, 2 * frame));
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        checkTextFits(w, group->title(), QSize(w->width() - 8, w->height()));
    }
}

// Compound controls (a grid, a list, a status bar's size grip) arrange their own insides.
bool arrangesItsOwnInsides(const QWidget* w)
{
    // A true answer keeps checkChildren() from going inside, where parts such as an arrow or a
    // viewport may overlap on purpose. A scroll area with a widget in it is dealt with before this
    // question is asked, so its content is still checked.
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w);
}

// Walks the widget tree from the top down. On each level it gathers the visible children, checks
// each with checkControl() and against the parent's edges, goes into it, and at last compares the
// children with one another. Geometries are relative to the parent, so siblings compare without
// any mapping.
void checkChildren(const QWidget* parent)
{
    QList<const QWidget*> shown;
    for (const QObject* child : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        // Left out are children that are no widgets (layouts, actions), windows that merely have
        // this one as their parent, hidden widgets, and Qt's internal helpers, whose names begin
        // with qt_.
        if (!w || w->isWindow() || !w->isVisible() || w->objectName().startsWith("qt_")) {
            continue;
        }
        shown.append(w);
        checkControl(w);
        if (!parent->rect().contains(w->geometry())) {
            fault(QStringLiteral("%1: %2 reaches out of its parent (%3)")
                      .arg(describe(w), rectText(w->geometry()), rectText(parent->rect())));
        }
        // The content of a scroll area hangs below its viewport and not directly below the area,
        // so it is fetched with widget() and walked on its own.
        if (const auto* area = qobject_cast<const QScrollArea*>(w); area && area->widget()) {
            // What scrolls must not need to: the whole of it in sight, unless the window has
            // been made smaller to fit the screen, where the legend and the generator's
            // settings scroll.
            const QWidget* window = w->window();
            const QRect available = window->screen()->availableGeometry();
            // Within 4 pixels of the room counts as filling it: with 768 available, an outer
            // height of 764 or more means the window was held back by the screen. One direction is
            // enough.
            const bool shrunk =
                (window->geometry() + frameMarginsOf(*window)).height() >= available.height() - 4 ||
                (window->geometry() + frameMarginsOf(*window)).width() >= available.width() - 4;
            const bool mayScroll = w->objectName() == QLatin1String("timeLegendArea") ||
                                   w->objectName() == QLatin1String("generatorScroll");
            // One visible bar in either direction is a fault, unless both hold: the area is one of
            // the two allowed to scroll and the window was shrunk. A legend that scrolls in a
            // window with room to spare is still reported.
            if ((area->verticalScrollBar()->isVisible() ||
                 area->horizontalScrollBar()->isVisible()) &&
                !(mayScroll && shrunk)) {
                fault(QStringLiteral("%1 scrolls").arg(describe(w)));
            }
            // The content is checked against its own rectangle, not the part in sight, so controls
            // scrolled out of view are held to the same rules.
            checkChildren(area->widget());
        } else if (!arrangesItsOwnInsides(w)) {
            checkChildren(w);
        }
    }
    // The second index starts after the first, so each pair is compared once: four children make
    // six comparisons. Neighbours that touch do not intersect; one ending at x 99 and the next
    // beginning at 100 pass.
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            if (shown[i]->geometry().intersects(shown[j]->geometry())) {
                fault(QStringLiteral("%1 (%2) overlaps %3 (%4)")
                          .arg(describe(shown[i]), rectText(shown[i]->geometry()),
                               describe(shown[j]), rectText(shown[j]->geometry())));
            }
        }
    }
}

// Under a window manager: the window is framed some time after it is mapped, and put whole on
// the screen once the frame is known.
bool underWindowManager()
{
    // Only the presence of the variable counts, not its value. layOutUnderWindowManager() sets it
    // for the children it has started.
    return qEnvironmentVariableIsSet("MIRELO_LAYOUT_WM");
}

void checkWindow(QWidget* window)
{
    // Before the window is exposed its geometry may still change, so there is nothing worth
    // measuring; one that does not show up is reported once and left.
    if (!QTest::qWaitForWindowExposed(window)) {
        fault(QStringLiteral("%1 was not shown").arg(window->objectName()));
        return;
    }
    if (underWindowManager()) {
        // The margins stay null until the window manager has put its frame on. Even without a
        // frame the checks go on, so the faults inside the window are still listed.
        if (!QTest::qWaitFor([window] { return !frameMarginsOf(*window).isNull(); }, 10000)) {
            fault(QStringLiteral("%1 got no frame").arg(window->objectName()));
        }
        // Whether it gets there is checked below.
        (void)QTest::qWaitFor(
            [window] {
                return window->screen()->availableGeometry().contains(window->geometry() +
                                                                      frameMarginsOf(*window));
            },
            5000);
    }
    // Layout and resize events still in the queue are carried out before anything is measured.
    QCoreApplication::processEvents();
    // A dump for working on the layouts; it writes lines without raising the fault count. The
    // parent shows a child's output only when the run fails, so to read the dump of a good run,
    // start the program with --child by hand.
    if (qEnvironmentVariableIsSet("LAYOUT_DUMP")) {
        out() << "window " << rectText(window->geometry()) << " hint "
              << window->sizeHint().width() << "x" << window->sizeHint().height() << Qt::endl;
        out() << "window min " << window->minimumSize().width() << "x"
              << window->minimumSize().height() << " hint " << window->minimumSizeHint().width()
              << "x" << window->minimumSizeHint().height() << Qt::endl;
        for (const QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isVisible()) {
                out() << describe(w) << " " << rectText(w->geometry()) << " min "
                      << w->minimumSizeHint().width() << "x" << w->minimumSizeHint().height()
                      << " hint " << w->sizeHint().width() << "x" << w->sizeHint().height()
                      << Qt::endl;
            }
        }
    }
    checkChildren(window);
    // For a look at the windows: MIRELO_LAYOUT_SHOTS=folder keeps a picture of each.
    if (const QString shots = qEnvironmentVariable("MIRELO_LAYOUT_SHOTS"); !shots.isEmpty()) {
        // grab() draws the widget itself, without the window manager's frame. The object name
        // becomes the file name, so two windows of the same name would overwrite each other's
        // picture.
        window->grab().save(QDir(shots).filePath(window->objectName() + QStringLiteral(".png")));
    }
    const QRect available = window->screen()->availableGeometry();
    // The outer rectangle is what must be on the screen: a window whose inside fits can still have
    // its title bar beyond the edge.
    const QRect frame = window->geometry() + frameMarginsOf(*window);
    if (!available.contains(frame)) {
        fault(QStringLiteral("%1 (%2) is not all on the screen (%3)")
                  .arg(window->objectName(), rectText(frame), rectText(available)));
    }
}

// The main function of the child. It builds the windows one after another, shows each, checks it
// and closes it, while the main window stays open as their parent. There is no exec(): the events
// run inside the waits. It returns 0 without faults and 1 otherwise.
int layOutEveryWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Mirelo"));
    QApplication::setApplicationName(QStringLiteral("Mirelo"));
    installFontSubstitutions();
    // The font is set before the first window is made, so that the windows are created and laid
    // out with it.
    QApplication::setFont(proportionalFont(9));
    // As start-up does.
    keepWindowsOnScreen();
    if (qEnvironmentVariableIsSet("MIRELO_LAYOUT_DARK")) {
        QApplication::setPalette(darkPalette());
    }

    {
        // The main window as start-up makes it: the grid's headings and the mode lists filled.
        PatternBytes table{};
        // The gate and the grid are declared before the window and the editor that use them.
        // Locals go in reverse order, so the users are destroyed first.
        BusyGate gate;
        GridModel grid;
        MainWindow main(gate);
        EditorCommands editor(main, table, grid, gate);
        // The order counts: the table is cleared, and later copied into the grid; the other way
        // round the grid would show what the table held before.
        clearPatternTable(table);
        main.setStatusText(StatusPanel::Message, QStringLiteral("バッファーをクリアしました。"));
        tableToGrid(table, grid);
        editor.initModeLists();
        main.setStatusText(StatusPanel::File, QStringLiteral("/home/user/patterns/kit.eep"));
        placeMainWindow(main);
        main.show();
        checkWindow(&main);

        SerialLine com;
        KitProtocol protocol(com);
        // The line and the protocol live to the end of the block; the line is handed to the batch
        // window further down as well.
        PortDialog dialog(&main, com, protocol, gate);
        dialog.show();
        checkWindow(&dialog);
        dialog.close();

        // Both destroy themselves when closed.
        auto* modes = new ModeWindow(&main);
        modes->show();
        checkWindow(modes);
        // Nothing may use the pointer after this call, as closing leads to the window's deletion.
        // That is also why it is made with new: a local would be destroyed a second time at the
        // end of the block.
        modes->close();

        auto* about = new AboutBox(programVersionInfo(), &main);
        about->show();
        checkWindow(about);
        about->close();

        GeneratorDialog generator(table, GeneratorTarget{}, GeneratorChoices{}, &main);
        generator.show();
        checkWindow(&generator);
        // The buttons in sight whatever the screen: the rest scrolls.
        const QWidget* ok = generator.buttons();
        // The buttons may sit several widgets deep, so their corner is mapped into the dialog
        // before the comparison; geometry() would be relative to their own parent.
        if (!generator.rect().contains(QRect(ok->mapTo(&generator, QPoint()), ok->size()))) {
            fault(QStringLiteral("the generator's buttons are out of sight"));
        }
        generator.close();

        // As the View menu opens it: beside the main window.
        PreviewCommands previews(main, gate);
        previews.showPreview();
        // The pointer is asked for after showPreview() and may be null; that is counted as a fault
        // instead of crashing the child and losing the windows that follow.
        if (PreviewWindow* preview = previews.previewWindow()) {
            checkWindow(preview);
            preview->close();
        } else {
            fault(QStringLiteral("no preview window"));
        }

        HelpViewer help(&main);
        help.showContents(QStringLiteral(MIRELO_HELP_FILE));
        checkWindow(&help);
        help.close();

        // Qt's own windows the program shows: a message box, the file dialog.
        QMessageBox box(QMessageBox::Information, QStringLiteral("ｲﾝﾌｫﾒｰｼｮﾝ"),
                        QStringLiteral("書込み完了"), QMessageBox::Ok, &main);
        // A message box has no object name by itself; the reports and the picture's file name need
        // one.
        box.setObjectName(QStringLiteral("messageBox"));
        box.show();
        checkWindow(&box);
        box.close();
        QFileDialog files(&main, QStringLiteral("開く"));
        files.setObjectName(QStringLiteral("fileDialog"));
        // A dialog of the platform would not be a Qt window with a geometry that can be read here.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.show();
        // Its insides are Qt's: only the window is checked.
        if (QTest::qWaitForWindowExposed(&files) && underWindowManager()) {
            (void)QTest::qWaitFor([&files] { return !frameMarginsOf(files).isNull(); }, 10000);
        }
        (void)QTest::qWaitFor(
            [&files] {
                return files.screen()->availableGeometry().contains(files.geometry() +
                                                                    frameMarginsOf(files));
            },
            5000);
        // The wait above ends as soon as the dialog is inside or after 5 seconds. Its result is
        // dropped because the condition is tested again here, where a failure can be reported with
        // both rectangles.
        if (!files.screen()->availableGeometry().contains(files.geometry() +
                                                          frameMarginsOf(files))) {
            fault(QStringLiteral("the file dialog (%1) is not all on the screen (%2)")
                      .arg(rectText(files.geometry() + frameMarginsOf(files)),
                           rectText(files.screen()->availableGeometry())));
        }
        files.close();
        KitBatchWindow batch(&main, grid, &com, &gate, [] { return QStringLiteral("class.eep"); });
        batch.open();
        checkWindow(&batch);
        batch.close();
    }
    out() << faults << " faults" << Qt::endl;
    // The count itself would not do as an exit status: only its low 8 bits reach the parent, so
    // 256 faults would look like none.
    return faults == 0 ? 0 : 1;
}

} // namespace

// The parent's side: each data row starts this same program again as a child with the row's screen
// and scale in its environment, and passes or fails by the child's exit status, with the child's
// output as the message.
class TestLayout : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowFits_data();
    void everyWindowFits();

private:
    void layOutUnderWindowManager(const QTemporaryDir& dir, QSize screen, const QString& scale);
};

void TestLayout::everyWindowFits_data()
{
    // The scale is a text because it goes into the environment as it stands. An empty one turns
    // scaling off, and the font resolution alone makes things larger.
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("windowManager");
    // The screen is given in device pixels. At 1.5 the 1366 x 768 screen leaves the windows about
    // 911 x 512, while 2732 x 1536 at 2 leaves the same 1366 x 768 as the first row.
    QTest::newRow("1x, a 1366 x 768 screen") << QSize(1366, 768) << "1" << 96 << false;
    QTest::newRow("1.5x, a 1366 x 768 screen") << QSize(1366, 768) << "1.5" << 96 << false;
    QTest::newRow("2x, a 2732 x 1536 screen") << QSize(2732, 1536) << "2" << 96 << false;
    // At 144 dots an inch a 9 point font is 9 x 144 / 72 = 18 pixels high instead of 12, while
    // sizes given in pixels stay as they are.
    QTest::newRow("a 144 dpi font, a 1920 x 1080 screen") << QSize(1920, 1080) << "" << 144
                                                          << false;
    // With frames, as a desktop has them: a virtual X server and a window manager.
    for (const QSize screen : {QSize(1366, 768), QSize(1920, 1080)}) {
        // Two screens at three scales make six rows. The tightest is 1366 x 768 at 2, which leaves
        // 683 x 384 for a window together with its frame.
        for (const char* scale : {"1", "1.5", "2"}) {
            QTest::newRow(qPrintable(QStringLiteral("framed, %1x, a %2 x %3 screen")
                                         .arg(QLatin1String(scale))
                                         .arg(screen.width())
                                         .arg(screen.height())))
                << screen << scale << 96 << true;
        }
    }
}

void TestLayout::everyWindowFits()
{
    QFETCH(QSize, screen);
    QFETCH(QString, scale);
    QFETCH(int, dpi);
    QFETCH(bool, windowManager);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (windowManager) {
        // A skip or a failed check in there returns only from that function; the return after it
        // keeps the offscreen run from following.
        layOutUnderWindowManager(dir, screen, scale);
        return;
    }
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": %3, "
                              "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(screen.width())
                   .arg(screen.height())
                   .arg(dpi)
                   .toUtf8());
    // Closing writes the buffered text out; the child reads the file as soon as it starts.
    file.close();

    // Starting from the caller's environment lets variables such as MIRELO_LAYOUT_DARK or
    // LAYOUT_DUMP through to the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    if (scale.isEmpty()) {
        // Fonts in points at the screen's resolution, everything else in plain pixels.
        env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
        // A factor inherited from the caller must not reach the row that is about unscaled pixels.
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    } else {
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    }
    QProcess child;
    child.setProcessEnvironment(env);
    // Qt's warnings go to standard error; merged, they stand among the fault lines in the report.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
    // False also when the child could not be started. A child still running then is killed when
    // the QProcess is destroyed.
    QVERIFY(child.waitForFinished(60000));
    const QByteArray report = child.readAll();
    // The exit code means something only after a normal end, so a crash is ruled out first.
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             report.constData());
}

// The child on a virtual X server of the screen's size, under a window manager (openbox) that
// frames its windows; openbox starts the child once it manages the screen and ends when the
// child is done.
void TestLayout::layOutUnderWindowManager(const QTemporaryDir& dir, QSize screen,
                                          const QString& scale)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty()) {
        QSKIP("needs Xvfb and openbox (make test installs them)");
    }
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    const QString status = dir.filePath(QStringLiteral("status.txt"));
    const QString script = dir.filePath(QStringLiteral("child.sh"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The arguments are the program, the report file and the status file. The status must be saved
    // straight after the program, since the next command replaces $?. The last line ends the
    // window manager, which is what the parent waits for.
    file.write(QStringLiteral("#!/bin/sh\n"
                              "\"$1\" --child >\"$2\" 2>&1\n"
                              "echo $? >\"$3\"\n"
                              "exec openbox --exit\n")
                   .toUtf8());
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner));
    // openbox runs its start-up command through the shell's word splitting: the paths are
    // the temporary folder's, without blanks.
    const QString startup = QStringLiteral("%1 %2 %3 %4")
                                .arg(script, QCoreApplication::applicationFilePath(), report,
                                     status);

    // The server picks a free display itself and names it once it takes connections (other
    // tests run servers of their own at the same time).
    QProcess server;
    // Standard output carries nothing but the display number, so it is kept apart from the
    // messages, which serve as the failure text below.
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // The checks below return early when they fail, and the guard stops the server on those ways
    // out too. The window manager's QProcess is declared later and so is destroyed before the
    // guard runs, while its display still exists.
    const auto stopServer = qScopeGuard([&server] {
        server.terminate();
        server.waitForFinished(10000);
    });
    QByteArray display;
    // The number may arrive in pieces, "1" and then "2" with the line feed, so reading goes on
    // until the line is complete. The loop also ends when the server quits or is silent for 30
    // seconds.
    while (!display.endsWith('\n') && server.waitForReadyRead(30000)) {
        display += server.readAllStandardOutput();
    }
    display = display.trimmed();
    QVERIFY2(!display.isEmpty(), server.readAllStandardError().constData());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QStringLiteral("MIRELO_LAYOUT_WM"), QStringLiteral("1"));
    // The caller's authority file belongs to the caller's display, not to the server started here.
    env.remove(QStringLiteral("XAUTHORITY"));
    QProcess manager;
    manager.setProcessEnvironment(env);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(openbox, {QStringLiteral("--startup"), startup});
    QVERIFY(manager.waitForFinished(120000));
    QFile reportFile(report);
    QFile statusFile(status);
    // The script writes the status file after the child has ended. If it cannot be opened the
    // child was not run to its end, and the window manager's output is the best explanation there
    // is.
    QVERIFY2(statusFile.open(QIODevice::ReadOnly), manager.readAll().constData());
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QByteArray faults = reportFile.readAll();
    QVERIFY2(statusFile.readAll().trimmed() == "0", faults.constData());
}

MIRELO_TEST_MAIN_WITH_CHILD(QApplication, TestLayout, layOutEveryWindow)
#include "test_layout.moc"
