#include "editorcommands.h"
#include "mainwindow.h"
#include "busygate.h"
#include "pattern.h"
#include "generatordialog.h"
#include "gridmodel.h"
#include "patternplayer.h"
#include "patterntable.h"
#include "timelinepicture.h"
#include "modalwatcher.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

using mirelo::test::parts;
using namespace mirelo;
using mirelo::test::ModalWatcher;

namespace {

PatternBytes clearedPattern()
{
    PatternBytes p;
    p.fill(0x1F);
    return p;
}

GeneratorTarget steps(int first, int last)
{
    GeneratorTarget t;
    t.firstStep = first;
    t.lastStep = last;
    return t;
}

GeneratorTarget target(int first, int last, std::array<bool, 4> leds)
{
    GeneratorTarget t = steps(first, last);
    t.leds = leds;
    return t;
}

QSpinBox* spin(const GeneratorDialog& d, int generator, int index)
{
    return qobject_cast<QSpinBox*>(d.parameterWidget(generator, index));
}

QComboBox* combo(const GeneratorDialog& d, int generator, int index)
{
    return qobject_cast<QComboBox*>(d.parameterWidget(generator, index));
}

QPushButton* okButton(const GeneratorDialog& d)
{
    return d.buttons()->button(QDialogButtonBox::Ok);
}

// The main window with the editor's commands, as start-up leaves it, recording the user's steps.
struct Fixture
{
    Fixture()
    {
        editor.clearBuffer();
        editor.history().clear();
        main.show();
    }

    QStringList texts() const
    {
        QStringList all;
        for (int row = 1; row <= 64; ++row) {
            for (int col = 1; col <= 8; ++col) {
                all << grid.cellText(row, col);
            }
        }
        return all;
    }

    // Opens the dialog from the Edit menu item, lets `answer` work on it, and waits until it
    // has closed.
    void generate(std::function<void(GeneratorDialog&)> answer)
    {
        watcher.onNext([answer](QWidget* w) {
            auto* dialog = qobject_cast<GeneratorDialog*>(w);
            QVERIFY(dialog);
            answer(*dialog);
        });
        parts(main).generateAction->trigger();
        QVERIFY(watcher.waitUntilDone());
        QVERIFY(!editor.generatorDialog());
    }

    PatternBytes table{};
    BusyGate gate;
    GridModel grid;
    MainWindow main{gate};
    EditorCommands editor{main, table, grid, gate};
    ModalWatcher watcher;
};

// The user's choice in the dialog: a chase over steps 1 to 16 of LED1 to LED3.
void chaseOverSixteenSteps(GeneratorDialog& d, int time)
{
    d.generatorList()->setCurrentRow(0);
    d.lastStepBox()->setValue(16);
    d.ledBox(3)->setChecked(false);
    spin(d, 0, 0)->setValue(time);
}

} // namespace

class TestGeneratorDialog : public QObject
{
    Q_OBJECT

private slots:
    void showsTheGeneratorsAndWhereTheyWrite();
    void timesShowHowLongTheyLast_data();
    void timesShowHowLongTheyLast();
    void waveSaysHowCloseItsDarkStepsCome();
    void cellsAndPictureFollowTheChoices();
    void pictureFollowsAParameterChange();
    void nothingToWriteDisablesOk_data();
    void nothingToWriteDisablesOk();
    void seedIsShownAndKept();
    void okWritesOneStepCancelNone();
    void dialogKeepsTheLastChoices();
    void selectionGivesTheStepsAndLeds();
};

void TestGeneratorDialog::showsTheGeneratorsAndWhereTheyWrite()
{
    GeneratorDialog d(clearedPattern(), steps(4, 9), {});
    QCOMPARE(d.windowTitle(), QStringLiteral("パターン生成"));
    QStringList names;
    for (int i = 0; i < d.generatorList()->count(); ++i) {
        names << d.generatorList()->item(i)->text();
    }
    QCOMPARE(names, (QStringList{"順番に点灯", "呼吸", "交互点滅", "ランダム"}));
    QCOMPARE(d.generatorList()->accessibleName(), QStringLiteral("種類"));
    QCOMPARE(d.generatorList()->currentRow(), 0);
    for (int led = 0; led < 4; ++led) {
        QCOMPARE(d.ledBox(led)->text(), QStringLiteral("LED%1").arg(led + 1));
        QVERIFY(d.ledBox(led)->isChecked());
    }
    // Steps count from 1 in the dialog, as in the grid.
    QCOMPARE(d.firstStepBox()->value(), 5);
    QCOMPARE(d.lastStepBox()->value(), 10);
    QCOMPARE(okButton(d)->text(), QStringLiteral("OK"));
    QCOMPARE(d.buttons()->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    // Every parameter can be found by a screen reader under its label.
    QCOMPARE(spin(d, 0, 0)->accessibleName(), QStringLiteral("時間"));
    QCOMPARE(combo(d, 0, 1)->accessibleName(), QStringLiteral("向き"));
    QCOMPARE(combo(d, 0, 1)->itemText(1), QStringLiteral("往復"));
    QCOMPARE(spin(d, 1, 1)->accessibleName(), QStringLiteral("LEDごとのずれ"));
    QCOMPARE(spin(d, 1, 1)->text(), QStringLiteral("なし（そろって）"));
    QCOMPARE(d.picture()->accessibleName(), QStringLiteral("生成結果"));
    QCOMPARE(d.picture()->accessibleDescription(),
             QStringLiteral("ステップ 5～10 の LED1、LED2、LED3、LED4 を書き換えます。"
                            "1周の長さは LED1 31秒、LED2 31秒、LED3 31秒、LED4 31秒 です。"));
}

void TestGeneratorDialog::timesShowHowLongTheyLast_data()
{
    QTest::addColumn<int>("generator");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("time");
    QTest::addColumn<QString>("expected");

    QTest::newRow("chase, time 1: mode 3") << 0 << 0 << 1 << "＝ 0.48 秒（モード3）";
    QTest::newRow("chase, time 11: mode 3") << 0 << 0 << 11 << "＝ 0.71 秒（モード3）";
    QTest::newRow("breathing, time 11: mode 4") << 1 << 0 << 11 << "＝ 1.43 秒（モード4）";
    QTest::newRow("breathing, time 31: mode 4") << 1 << 0 << 31 << "＝ 30 秒（モード4）";
    QTest::newRow("random's shortest time: both mode groups")
        << 3 << 1 << 12 << "＝ 0.75 秒（モード4・5は 1.5 秒）";
}

void TestGeneratorDialog::timesShowHowLongTheyLast()
{
    QFETCH(int, generator);
    QFETCH(int, index);
    QFETCH(int, time);
    QFETCH(QString, expected);
    GeneratorDialog d(clearedPattern(), steps(0, 63), {});
    d.generatorList()->setCurrentRow(generator);
    spin(d, generator, index)->setValue(time);
    QCOMPARE(d.durationLabel(generator, index)->text(), expected);
    QCOMPARE(spin(d, generator, index)->accessibleDescription(), expected);
}

// A wave's dark steps: the dialog says how close their length comes to a breath's, and only
// while there is a delay.
void TestGeneratorDialog::waveSaysHowCloseItsDarkStepsCome()
{
    GeneratorDialog d(clearedPattern(), steps(0, 63), GeneratorChoices{});
    d.generatorList()->setCurrentRow(1);
    QLabel* note = d.matchNoteLabel();
    QVERIFY(note);
    QVERIFY(note->isHidden());
    spin(d, 1, 1)->setValue(2);
    QVERIFY(!note->isHidden());
    QCOMPARE(note->text(), QStringLiteral("暗いステップは時間 21 ＝ 1.36 秒で、呼吸の 1.43 秒との差は"
                                          " 0.06 秒です（キットの時間で最も近い長さ）。"));
    spin(d, 1, 0)->setValue(12);
    QCOMPARE(note->text(), QStringLiteral("暗いステップは時間 22 ＝ 1.5 秒で、呼吸と同じ長さです。"));
    // The picture shows the wave: every LED's loop as long as LED1's.
    for (int led = 1; led < 4; ++led) {
        QVERIFY(qFuzzyCompare(d.picture()->layout().loopSeconds(led),
                              d.picture()->layout().loopSeconds(0)));
    }
    spin(d, 1, 1)->setValue(0);
    QVERIFY(note->isHidden());
    d.generatorList()->setCurrentRow(0);
    QVERIFY(!d.matchNoteLabel());
}

void TestGeneratorDialog::cellsAndPictureFollowTheChoices()
{
    PatternBytes pattern = clearedPattern();
    pattern[patternIndex(40, 3)] = patternByte(4, 20); // the user's own step, kept
    GeneratorDialog d(pattern, steps(0, 63), {});
    chaseOverSixteenSteps(d, 5);
    QCOMPARE(d.target().firstStep, 0);
    QCOMPARE(d.target().lastStep, 15);
    QCOMPARE(d.cells(),
             chaseCells(target(0, 15, {true, true, true, false}), 5, ChaseDirection::Forward));
    PatternBytes expected = pattern;
    for (const GeneratedCell& c : d.cells()) {
        expected[patternIndex(c.step, c.led)] = patternByte(c.mode, c.time);
    }
    QVERIFY(d.result() == expected);
    QVERIFY(d.picture()->pattern() == expected);
    // LED4 keeps the user's step of 2.5 s among its 63 of 0.48 s.
    QCOMPARE(d.picture()->accessibleDescription(),
             QStringLiteral("ステップ 1～16 の LED1、LED2、LED3 を書き換えます。"
                            "1周の長さは LED1 32秒、LED2 32秒、LED3 32秒、LED4 33秒 です。"));

    // Back and forth, and the steps given the wrong way round.
    combo(d, 0, 1)->setCurrentIndex(1);
    d.firstStepBox()->setValue(20);
    d.lastStepBox()->setValue(17);
    QCOMPARE(d.cells(), chaseCells(target(16, 19, {true, true, true, false}), 5,
                                   ChaseDirection::BackAndForth));
    QVERIFY(d.picture()->pattern() == d.result());

    // Another generator, with its own parameters.
    d.generatorList()->setCurrentRow(2);
    QCOMPARE(d.cells(), alternateCells(d.target(), 1, BlinkGroups::EveryOther));
    QVERIFY(d.picture()->pattern() == d.result());
}

void TestGeneratorDialog::pictureFollowsAParameterChange()
{
    GeneratorDialog d(clearedPattern(), steps(0, 63), {});
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    chaseOverSixteenSteps(d, 1);
    TimelinePicture& picture = *d.picture();
    // The right edge of the mark on LED1's lane, as drawn.
    const auto markEnd = [&picture] {
        const QImage image = picture.grab().toImage();
        const QRgb highlight = picture.palette().color(QPalette::Highlight).rgb();
        const int y = picture.laneRect(0).center().y();
        for (int x = image.width() - 1; x >= 0; --x) {
            if (image.pixel(x, y) == highlight) {
                return x;
            }
        }
        return -1;
    };
    const int before = markEnd();
    QCOMPARE(before, picture.blockRect({0, 15, 0}).right());
    const QString description = picture.accessibleDescription();

    // A longer time: the chase's blocks widen, the whole loop is fitted again, and the mark
    // still ends with step 16.
    spin(d, 0, 0)->setValue(20);
    // Sixteen steps of 1.25 s and 48 of 0.48 s.
    QVERIFY(picture.pattern() == d.result());
    QCOMPARE(picture.layout().block(0, 0).seconds, PatternPlayer::stepSeconds(3, 20));
    const int after = markEnd();
    QCOMPARE(after, picture.blockRect({0, 15, 0}).right());
    QVERIFY(after > before);
    QCOMPARE(picture.accessibleDescription(),
             QStringLiteral("ステップ 1～16 の LED1、LED2、LED3 を書き換えます。"
                            "1周の長さは LED1 43秒、LED2 43秒、LED3 43秒、LED4 31秒 です。"));
    QVERIFY(picture.accessibleDescription() != description);
    // It only shows: Tab goes round every control and never stops on it.
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QSet<QWidget*> visited;
    for (int i = 0; i < 40; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY(focus != &picture);
        visited << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QVERIFY(visited.contains(d.lastStepBox()));
}

void TestGeneratorDialog::nothingToWriteDisablesOk_data()
{
    QTest::addColumn<bool>("noLed");
    QTest::addColumn<QString>("note");
    QTest::newRow("no LED chosen") << true << "LEDを1つ以上選んでください。";
    QTest::newRow("random without a mode") << false << "モードを1つ以上選んでください。";
}

void TestGeneratorDialog::nothingToWriteDisablesOk()
{
    QFETCH(bool, noLed);
    QFETCH(QString, note);
    GeneratorDialog d(clearedPattern(), steps(0, 63), {});
    d.show();
    QVERIFY(okButton(d)->isEnabled());
    QVERIFY(!d.noteLabel()->isVisible());
    d.generatorList()->setCurrentRow(3);
    if (noLed) {
        for (int led = 0; led < 4; ++led) {
            d.ledBox(led)->setChecked(false);
        }
    } else {
        for (int mode = 0; mode <= 5; ++mode) {
            d.parameterWidget(3, 0)
                ->findChild<QCheckBox*>(QStringLiteral("mode%1Box").arg(mode))
                ->setChecked(false);
        }
    }
    QVERIFY(!okButton(d)->isEnabled());
    QVERIFY(d.noteLabel()->isVisible());
    QCOMPARE(d.noteLabel()->text(), note);
    QVERIFY(d.cells().empty());
}

void TestGeneratorDialog::seedIsShownAndKept()
{
    GeneratorDialog d(clearedPattern(), steps(0, 63), {});
    d.generatorList()->setCurrentRow(3);
    QSpinBox* seed = spin(d, 3, 3);
    QVERIFY(seed);
    seed->setValue(2024);
    const GeneratedCells first = d.cells();
    QCOMPARE(first, randomCells(d.target(), (1 << 0) | (1 << 3) | (1 << 4), 1, 11, 2024));

    // A new seed gives a new pattern; the old seed typed in again gives the old one.
    auto* again = d.findChild<QPushButton*>(QStringLiteral("newSeedButton"));
    QVERIFY(again);
    while (seed->value() == 2024) {
        again->click();
    }
    QVERIFY(d.cells() != first);
    seed->setValue(2024);
    QCOMPARE(d.cells(), first);
}

void TestGeneratorDialog::okWritesOneStepCancelNone()
{
    Fixture f;
    const QStringList before = f.texts();
    QCOMPARE(parts(f.main).generateAction->text(), QStringLiteral("パターン生成(&G)..."));

    // Cancel changes nothing and leaves no step.
    f.generate([](GeneratorDialog& d) {
        chaseOverSixteenSteps(d, 1);
        d.reject();
    });
    QCOMPARE(f.texts(), before);
    QCOMPARE(f.editor.history().stack().count(), 0);

    // OK writes the chase over steps 1 to 16 of LED1 to LED3, and nothing else, in one step.
    f.grid.setCurrentCell(30, 5);
    f.generate([](GeneratorDialog& d) {
        chaseOverSixteenSteps(d, 1);
        okButton(d)->click();
    });
    QCOMPARE(f.editor.history().stack().count(), 1);
    for (int row = 1; row <= 64; ++row) {
        for (int led = 0; led < 4; ++led) {
            const bool written = row <= 16 && led < 3;
            const QString mode = !written ? "0" : (row - 1) % 3 == led ? "3" : "0";
            QCOMPARE(f.grid.cellText(row, 2 * led + 1), mode);
            QCOMPARE(f.grid.cellText(row, 2 * led + 2), QStringLiteral("1"));
        }
    }
    // The user stays where they were.
    QCOMPARE(f.grid.currentRow(), 30);
    QCOMPARE(f.grid.currentColumn(), 5);
    const QStringList chased = f.texts();

    // Undone in one step, made again with another time.
    f.editor.undo();
    QCOMPARE(f.texts(), before);
    f.generate([](GeneratorDialog& d) {
        // The chase and its LEDs are as last time; the steps are the grid's to say.
        QCOMPARE(d.generatorList()->currentRow(), 0);
        QVERIFY(!d.ledBox(3)->isChecked());
        d.lastStepBox()->setValue(16);
        spin(d, 0, 0)->setValue(9);
        okButton(d)->click();
    });
    QCOMPARE(f.grid.cellText(1, 1), QStringLiteral("3"));
    QCOMPARE(f.grid.cellText(1, 2), QStringLiteral("9"));
    QCOMPARE(f.grid.cellText(16, 2), QStringLiteral("9"));
    QCOMPARE(f.grid.cellText(17, 2), QStringLiteral("1"));
    QCOMPARE(f.grid.cellText(1, 8), QStringLiteral("1"));
    f.editor.undo();
    QCOMPARE(f.texts(), before);
    f.editor.redo();
    QCOMPARE(f.grid.cellText(16, 6), QStringLiteral("9"));
    QVERIFY(f.texts() != chased);
}

void TestGeneratorDialog::dialogKeepsTheLastChoices()
{
    Fixture f;
    f.generate([](GeneratorDialog& d) {
        d.generatorList()->setCurrentRow(1);
        spin(d, 1, 0)->setValue(20);
        spin(d, 1, 1)->setValue(2);
        d.ledBox(0)->setChecked(false);
        d.reject();
    });
    f.generate([](GeneratorDialog& d) {
        QCOMPARE(d.generatorList()->currentRow(), 1);
        QCOMPARE(spin(d, 1, 0)->value(), 20);
        QCOMPARE(spin(d, 1, 1)->value(), 2);
        QVERIFY(!d.ledBox(0)->isChecked());
        QVERIFY(d.ledBox(1)->isChecked());
        // The other generators keep theirs: the chase's time is still its default.
        QCOMPARE(spin(d, 0, 0)->value(), 1);
        d.reject();
    });
    // While the kit is busy the item is disabled, and a late trigger does nothing.
    QVERIFY(parts(f.main).generateAction->isEnabled());
    BusyGate::Hold hold = f.gate.tryHold();
    QVERIFY(!parts(f.main).generateAction->isEnabled());
    f.editor.generatePattern();
    QVERIFY(!f.editor.generatorDialog());
    hold.release();
    QVERIFY(parts(f.main).generateAction->isEnabled());
}

void TestGeneratorDialog::selectionGivesTheStepsAndLeds()
{
    Fixture f;
    // Steps 1 to 16 of LED1 to LED3 selected (LED3's mode column is the last one touched).
    f.grid.setSelection(GridRange::spanning(1, 1, 16, 5));
    const GridRange selected = f.grid.selection();
    f.generate([](GeneratorDialog& d) {
        QCOMPARE(d.firstStepBox()->value(), 1);
        QCOMPARE(d.lastStepBox()->value(), 16);
        QCOMPARE(d.target().leds, (std::array<bool, 4>{true, true, true, false}));
        okButton(d)->click();
    });
    QCOMPARE(f.grid.cellText(3, 5), QStringLiteral("3"));
    QCOMPARE(f.grid.cellText(16, 1), QStringLiteral("3"));
    QCOMPARE(f.grid.cellText(17, 1), QStringLiteral("0"));
    QCOMPARE(f.grid.cellText(4, 7), QStringLiteral("0"));
    // The selection is still there for the next change.
    QCOMPARE(f.grid.selection(), selected);

    // One cell selected: every step, and the LEDs as chosen last time.
    f.grid.setCurrentCell(40, 8);
    f.generate([](GeneratorDialog& d) {
        QCOMPARE(d.firstStepBox()->value(), 1);
        QCOMPARE(d.lastStepBox()->value(), 64);
        QCOMPARE(d.target().leds, (std::array<bool, 4>{true, true, true, false}));
        d.reject();
    });
}

MIRELO_TEST_MAIN(TestGeneratorDialog)
#include "test_generatordialog.moc"
