// The timeline of the preview in the program's window: Enter to the grid, the Edit menu's keys
// from the preview, nothing edited while the kit is busy, and the picture saved as Save saves.
#include "editorcommands.h"
#include "filecommands.h"
#include "patternformats.h"
#include "mainwindow.h"
#include "previewcommands.h"
#include "statusbar.h"
#include "busygate.h"
#include "gridhistory.h"
#include "gridmodel.h"
#include "patterngridview.h"
#include "patterntable.h"
#include "previewwindow.h"
#include "timelineview.h"
#include "handclock.h"
#include "modalwatcher.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>

using mirelo::test::parts;
using namespace mirelo;
using mirelo::test::ModalWatcher;

namespace {

struct Fixture
{
    Fixture()
    {
        clearPatternTable(table);
        tableToGrid(table, grid);
        editor.initModeLists();
        main.show();
        parts(main).previewAction->trigger();
    }

    PreviewWindow& window() const { return *preview.previewWindow(); }
    TimelineView& timeline() const { return *window().timeline(); }
    // The preview active with the focus on its timeline, as after a click on it.
    bool focusTimeline()
    {
        window().activateWindow();
        timeline().setFocus();
        return QTest::qWaitForWindowActive(&window()) && timeline().hasFocus();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(&timeline(), key, modifiers);
    }

    PatternBytes table{};
    BusyGate gate;
    GridModel grid;
    MainWindow main{gate};
    EditorCommands editor{main, table, grid, gate};
    test::HandClock clock;
    PreviewCommands preview{main, gate, &clock};
    ModalWatcher watcher;
};

// Types `name` into the next file dialog and accepts it, as its Save button does; or hands the
// name over whatever it names (Qt's own dialog enters a folder instead of returning it, another
// one, a desktop's, may return it).
void answerFileDialog(ModalWatcher& watcher, const QString& name, QStringList* filters = nullptr,
                      bool handOver = false)
{
    watcher.onNext([name, filters, handOver](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        QVERIFY(dialog);
        if (filters) {
            *filters = dialog->nameFilters();
        }
        auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameEdit);
        nameEdit->setText(name);
        if (handOver) {
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
        } else {
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
}

QImage renderedSvg(const QString& path)
{
    QSvgRenderer svg(path);
    QImage image(svg.viewBox().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

} // namespace

class TestTimelineCommands : public QObject
{
    Q_OBJECT

private slots:
    void windowGrowsAndKeepsItsSizeAndPlace();
    void enterMakesTheCellCurrentAndFocusesTheGrid();
    void editMenuKeysWorkFromThePreview();
    void nothingIsEditedWhileTheKitIsBusy();
    void picturesAreSavedByTheirExtension();
    void pictureSaveRefusesAsSaveDoes();
    void aNewPatternStartsThePreviewOver_data();
    void aNewPatternStartsThePreviewOver();
};

void TestTimelineCommands::windowGrowsAndKeepsItsSizeAndPlace()
{
    Fixture f;
    PreviewWindow& window = f.window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Below the samples and the buttons, as wide as the window lets it be.
    const int width = f.timeline().width();
    window.resize(window.width() + 120, window.height() + 40);
    window.move(window.pos() + QPoint(30, 20));
    QTRY_COMPARE(f.timeline().width(), width + 120);
    const QRect placed = window.geometry();
    window.close();
    parts(f.main).previewAction->trigger();
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), placed);
    QCOMPARE(f.preview.previewWindow(), &window);
}

void TestTimelineCommands::enterMakesTheCellCurrentAndFocusesTheGrid()
{
    Fixture f;
    QVERIFY(f.focusTimeline());
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right,
                              Qt::Key_Right, Qt::Key_Right}) {
        f.press(key);
    }
    f.press(Qt::Key_Return);
    QCOMPARE(f.grid.currentRow(), 5);
    QCOMPARE(f.grid.currentColumn(), 5);
    QVERIFY(QTest::qWaitForWindowActive(&f.main));
    QTRY_VERIFY(parts(f.main).patternGrid->hasFocus());
    // The grid's own rules from there: a digit is that step's LED3 mode.
    QTest::keyClicks(parts(f.main).patternGrid, "4");
    QCOMPARE(f.grid.cellText(5, 5), QStringLiteral("4"));
}

void TestTimelineCommands::editMenuKeysWorkFromThePreview()
{
    Fixture f;
    QVERIFY(f.focusTimeline());
    f.press(Qt::Key_Plus);
    QCOMPARE(f.grid.cellText(1, 2), QStringLiteral("2"));
    QVERIFY(parts(f.main).undoAction->isEnabled());
    f.press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.grid.cellText(1, 2), QStringLiteral("1"));
    f.press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.grid.cellText(1, 2), QStringLiteral("2"));
    f.press(Qt::Key_Z, Qt::ControlModifier);
    f.press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.grid.cellText(1, 2), QStringLiteral("2"));
    // The preview follows an undo like any other change.
    QSignalSpy reloaded(&f.window(), &PreviewWindow::patternReloaded);
    f.press(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(reloaded.wait());
    QCOMPARE(f.timeline().accessibleDescription(),
             QStringLiteral("LED1、ステップ 1、モード 0、時間 1、0.48 秒"));
}

void TestTimelineCommands::nothingIsEditedWhileTheKitIsBusy()
{
    Fixture f;
    QVERIFY(f.focusTimeline());
    {
        const BusyGate::Hold hold = f.gate.tryHold();
        QVERIFY(hold);
        f.press(Qt::Key_Plus);
        f.press(Qt::Key_3);
        f.press(Qt::Key_Return);
        QCOMPARE(f.grid.cellText(1, 1), QStringLiteral("0"));
        QCOMPARE(f.grid.cellText(1, 2), QStringLiteral("1"));
        QCOMPARE(f.grid.currentRow(), 1); // where the user had it
        // Walking still works.
        f.press(Qt::Key_Right);
        QCOMPARE(f.timeline().selectedBlock().step, 1);
    }
    f.press(Qt::Key_3);
    QCOMPARE(f.grid.cellText(2, 1), QStringLiteral("3"));
}

void TestTimelineCommands::picturesAreSavedByTheirExtension()
{
    Fixture f;
    // LED1 lit throughout.
    PatternBytes table = f.table;
    for (int step = 0; step < 64; ++step) {
        table[static_cast<std::size_t>(patternIndex(step, 0))] = patternByte(3, 17);
    }
    tableToGrid(table, f.grid);
    QSignalSpy reloaded(&f.window(), &PreviewWindow::patternReloaded);
    QVERIFY(reloaded.wait());
    const QSize size = f.timeline().pictureSize();
    const int y = f.timeline().laneRect(0).bottom() - 2;
    const auto lit = [](const QImage& image, int row) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            count += QColor(image.pixel(x, row)) == QColor(255, 128, 128);
        }
        return count;
    };
    QTemporaryDir dir;
    auto* button = f.window().findChild<QPushButton*>("saveImageButton");
    // The pattern's own file, and the pattern changed since it was opened.
    f.main.setStatusText(StatusPanel::File, QStringLiteral("/home/user/kit.eep"));
    f.main.setWindowModified(true);

    QStringList filters;
    answerFileDialog(f.watcher, dir.filePath("lesson.png"), &filters);
    button->click();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(filters, (QStringList{"PNG 画像 (*.png)", "SVG 画像 (*.svg)"}));
    const QImage png(dir.filePath("lesson.png"), "PNG");
    QCOMPARE(png.size(), size);
    QVERIFY(lit(png, y) > size.width() * 7 / 10);
    // Said as what it is, the picture's name with it; the pattern's file and its unsaved state
    // are left alone.
    QCOMPARE(f.main.statusText(StatusPanel::Message),
             QStringLiteral("画像を保存しました：") + QDir::toNativeSeparators(dir.filePath("lesson.png")));
    QCOMPARE(f.main.statusText(StatusPanel::File), QStringLiteral("/home/user/kit.eep"));
    QVERIFY(f.main.isWindowModified());

    // By the name's extension, whatever its case; a name without one gets the chosen type's.
    answerFileDialog(f.watcher, dir.filePath("post.SVG"));
    button->click();
    QVERIFY(f.watcher.waitUntilDone());
    QSvgRenderer svg(dir.filePath("post.SVG"));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBox().size(), size);
    QVERIFY(lit(renderedSvg(dir.filePath("post.SVG")), y) > size.width() * 7 / 10);
    answerFileDialog(f.watcher, dir.filePath("plain"));
    button->click();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(QImage(dir.filePath("plain.png"), "PNG").size(), size);

    // Another extension: said so, nothing written.
    answerFileDialog(f.watcher, dir.filePath("photo.jpg"));
    f.watcher.answerMessageBox();
    button->click();
    QVERIFY(f.watcher.waitUntilDone());
    QVERIFY(!QFile::exists(dir.filePath("photo.jpg")));
    QCOMPARE(f.watcher.seen.size(), 1);
    QVERIFY(f.watcher.seen.at(0).text.contains("「.png」か「.svg」"));
}

void TestTimelineCommands::pictureSaveRefusesAsSaveDoes()
{
    Fixture f;
    QTemporaryDir dir;
    auto* button = f.window().findChild<QPushButton*>("saveImageButton");

    // A folder of that name is refused before anything is asked.
    QVERIFY(QDir(dir.path()).mkdir("shown.png"));
    answerFileDialog(f.watcher, dir.filePath("shown.png"), nullptr, true);
    f.watcher.answerMessageBox();
    button->click();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(f.watcher.seen.size(), 1);
    QCOMPARE(f.watcher.seen.at(0).title, QStringLiteral("ﾌｧｲﾙ保存失敗"));
    QVERIFY(f.watcher.seen.at(0).text.contains("同じ名前のフォルダーがあります。"));
    QVERIFY(QFileInfo(dir.filePath("shown.png")).isDir());

    // A file there is asked about: Cancel keeps it, OK replaces it.
    const QString kept = dir.filePath("kept.png");
    {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    answerFileDialog(f.watcher, kept);
    f.watcher.answerMessageBox(QMessageBox::Cancel);
    button->click();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(f.watcher.seen.at(1).text, QStringLiteral("ファイルが存在します。上書きしますか？"));
    {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("old"));
    }
    answerFileDialog(f.watcher, kept);
    f.watcher.answerMessageBox(QMessageBox::Ok);
    button->click();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(QImage(kept, "PNG").size(), f.timeline().pictureSize());

    // A folder that is not there: the save's own failure, in the save's words.
    answerFileDialog(f.watcher, dir.filePath("gone/deeper.png"), nullptr, true);
    f.watcher.answerMessageBox();
    button->click();
    QVERIFY(f.watcher.waitUntilDone());
    QCOMPARE(f.watcher.seen.last().title, QStringLiteral("ﾌｧｲﾙ保存失敗"));
    QVERIFY(f.watcher.seen.last().text.contains("保存できませんでした"));
    QCOMPARE(f.main.statusText(StatusPanel::Message), QStringLiteral("保存できませんでした．"));
}

MIRELO_TEST_MAIN(TestTimelineCommands)
#include "test_timelinecommands.moc"

using Replacement = std::function<void(Fixture&, FileCommands&, const QString& folder)>;
Q_DECLARE_METATYPE(Replacement)

void TestTimelineCommands::aNewPatternStartsThePreviewOver_data()
{
    QTest::addColumn<Replacement>("change");
    QTest::addColumn<bool>("startsOver");
    QTest::newRow("Open") << Replacement([](Fixture&, FileCommands& files, const QString& folder) {
        const QString name = QDir(folder).filePath(QStringLiteral("new.eep"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(encodePattern(filledPattern(patternByte(4, 11)), PatternFormat::Eep));
        file.close();
        QCOMPARE(files.openFileNamed(name), FileCommands::OpenOutcome::Read);
    }) << true;
    QTest::newRow("Open of a file that is not there")
        << Replacement([](Fixture&, FileCommands& files, const QString& folder) {
               QCOMPARE(files.openFileNamed(QDir(folder).filePath(QStringLiteral("gone.eep"))),
                        FileCommands::OpenOutcome::NotFound);
           })
        << true;
    QTest::newRow("バッファクリア") << Replacement([](Fixture& f, FileCommands&, const QString&) {
        parts(f.main).clearBufferAction->trigger();
    }) << true;
    QTest::newRow("an edit of a cell: it plays on")
        << Replacement([](Fixture& f, FileCommands&, const QString&) {
               f.grid.setCurrentCell(5, 1);
               f.grid.keyPress('3');
               f.grid.setCurrentCell(5, 2);
           })
        << false;
    QTest::newRow("an LED copied: it plays on")
        << Replacement([](Fixture& f, FileCommands&, const QString&) {
               parts(f.main).copyLed1To2Button->click();
           })
        << false;
}

// A pattern that replaces the grid's plays from step 1 for every LED, as "最初から" starts it,
// whether the preview plays or is paused; an edit leaves the LEDs where they are.
void TestTimelineCommands::aNewPatternStartsThePreviewOver()
{
    QFETCH(Replacement, change);
    QFETCH(bool, startsOver);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Fixture f;
    FileCommands files(f.main, f.table, f.grid, f.gate, QString());
    // As start-up wires them.
    connect(&files, &FileCommands::patternReplaced, &f.preview, &PreviewCommands::startOver);
    connect(&f.editor, &EditorCommands::patternReplaced, &f.preview, &PreviewCommands::startOver);

    // Paused with every LED at step 4.
    f.window().findChild<QPushButton*>(QStringLiteral("pauseButton"))->click();
    QVERIFY(!f.window().player().isPlaying());
    for (int i = 0; i < 3; ++i) {
        f.window().findChild<QPushButton*>(QStringLiteral("nextStepButton"))->click();
    }
    for (int led = 0; led < 4; ++led) {
        QCOMPARE(f.window().player().led(led).step, 3);
    }
    change(f, files, folder.path());
    QCoreApplication::processEvents();
    for (int led = 0; led < 4; ++led) {
        QCOMPARE(f.window().player().led(led).step, startsOver ? 0 : 3);
    }
    // Still paused: starting over is not playing.
    QVERIFY(!f.window().player().isPlaying());
}
