/*
 * Drives a real main window through its widgets and actions, and checks places, menus, status bar,
 * closing and the names given to screen readers. A new gate and a new window are built before each
 * test function and each data row and deleted afterwards, so a test may hide or close its window
 * without disturbing the next. The window works on the gate it was given by reference: while a
 * test holds that gate, controls are disabled and closing is put off. Controls are reached as
 * public members or, in the table of places, by object name.
 */
#include "editor/gridview.h"
#include "editor/timelegend.h"
#include "shell/busygate.h"
#include "shell/frmmain.h"
#include "shell/statusbar.h"
#include "shell/twips.h"
#include "testmain.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace mirelo;

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsSitAtTheirPlaces_data();
    void controlsSitAtTheirPlaces();
    void windowIsFixedGreyAndPlaced();
    void pictureButtonsShowPictures();
    void menusHaveTheirItemsInOrder();
    void statusBarStartsWithItsPanels();
    void timePanelDropsSeconds_data();
    void timePanelDropsSeconds();
    void statusTextsSurviveAHiddenBar();
    void viewMenuTogglesTheBarAndControlsStay();
    void exitAndCloseBoxEndTheProgram();
    void closeWaitsForARunningExchange();
    void everyControlIsNamedForScreenReaders();

private:
    BusyGate* m_gate = nullptr;
    frmMain* m_main = nullptr;
};

void TestMainWindow::init()
{
    m_gate = new BusyGate;
    // The window gets a reference to the gate, so the gate has to exist first.
    m_main = new frmMain(*m_gate);
    m_main->show();
    // Positions on the screen and the size of the frame can be relied on only once the window
    // system has shown the window.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestMainWindow::cleanup()
{
    // The window goes before the gate it refers to; the other order would leave it with a dangling
    // reference while it is being destroyed.
    delete m_main;
    delete m_gate;
}

void TestMainWindow::controlsSitAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    // Left, top, width and height in twips; the test converts them to pixels before it compares.
    QTest::addColumn<QRect>("twipsPlace");
    QTest::newRow("frame label") << "Label_xx" << QRect(0, 0, 9870, 6675);
    QTest::newRow("open") << "Command_open" << QRect(315, 180, 1050, 780);
    QTest::newRow("save") << "Command_save" << QRect(1485, 180, 1050, 780);
    QTest::newRow("read") << "Command_read" << QRect(2925, 180, 1050, 780);
    QTest::newRow("write") << "Command_write" << QRect(4095, 180, 1050, 780);
    QTest::newRow("note") << "Label8" << QRect(5535, 180, 4200, 735);
    QTest::newRow("copy 1 to 2") << "Command_cp12" << QRect(585, 1125, 2670, 330);
    QTest::newRow("copy 2 to 1") << "Command_cp21" << QRect(3285, 1125, 2715, 330);
    QTest::newRow("Mode label") << "Label11(0)" << QRect(90, 1710, 510, 240);
    QTest::newRow("Time label") << "Label11(1)" << QRect(90, 2070, 420, 240);
    QTest::newRow("list 1") << "Combo_led1" << QRect(585, 1620, 1335, 300);
    QTest::newRow("list 4") << "Combo_led4" << QRect(4680, 1620, 1350, 300);
    QTest::newRow("run 3") << "Command_led3" << QRect(3555, 1980, 555, 330);
    QTest::newRow("time 2") << "Text_time2" << QRect(2745, 2025, 465, 285);
    QTest::newRow("grid") << "MSFlexGrid1" << QRect(135, 2340, 6000, 4155);
    QTest::newRow("legend") << "Frame1" << QRect(6345, 945, 3345, 5640);
}

void TestMainWindow::controlsSitAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, twipsPlace);
    // findChild searches all descendants, but geometry() counts from the direct parent, so a
    // control moved into another container would need other numbers in the table.
    auto* widget = m_main->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->geometry(),
             twipsRect(twipsPlace.x(), twipsPlace.y(), twipsPlace.width(), twipsPlace.height()));
}

void TestMainWindow::windowIsFixedGreyAndPlaced()
{
    // Equal smallest and largest sizes are what stops the user from resizing the window.
    QCOMPARE(m_main->minimumSize(), m_main->maximumSize());
    // frameGeometry() includes the title bar and borders, so 10000 by 7500 twips is the outer size
    // and the area inside is smaller.
    QCOMPARE(m_main->frameGeometry().size(), QSize(twips(10000), twips(7500)));
    QCOMPARE(m_main->frameGeometry().topLeft(), QPoint(twips(500), twips(500)));
    QCOMPARE(m_main->palette().color(QPalette::Window), QColor(192, 192, 192));
    const Qt::WindowFlags flags = m_main->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_main->sbStatusBar->height(), twips(270));
    // Both values are relative to the window's inside, so equality means the bar touches its lower
    // edge.
    QCOMPARE(m_main->sbStatusBar->geometry().bottom(), m_main->rect().bottom());
}

void TestMainWindow::pictureButtonsShowPictures()
{
    for (QToolButton* b : {m_main->Command_open, m_main->Command_save, m_main->Command_read,
                           m_main->Command_write}) {
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    QCOMPARE(m_main->Command_save->toolTip(), QStringLiteral("名前を付けて保存"));
    QCOMPARE(m_main->Command_read->toolTip(), QStringLiteral("データの読出し"));
    QCOMPARE(m_main->Command_write->toolTip(), QStringLiteral("データの書込み"));
}

void TestMainWindow::menusHaveTheirItemsInOrder()
{
    QStringList withShortcut;
    // Returns the menu's texts with "-" for a separator, so that the grouping is compared too, and
    // as a side effect notes the items that have a shortcut.
    auto texts = [&withShortcut](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) {
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (!a->shortcut().isEmpty()) {
                withShortcut << a->text();
            }
        }
        return out;
    };
    const QList<QAction*> bar = m_main->menuBar()->actions();
    QCOMPARE(bar.size(), 4);
    QCOMPARE(bar[0]->text(), QStringLiteral("ファイル(&F)"));
    QCOMPARE(bar[1]->text(), QStringLiteral("表示(&V)"));
    QCOMPARE(bar[2]->text(), QStringLiteral("ツール(&T)"));
    QCOMPARE(bar[3]->text(), QStringLiteral("ヘルプ(&H)"));
    QCOMPARE(texts(m_main->mnuFile), (QStringList{"開く(&O)...", "-", "上書き保存(&S)",
                                                  "名前を付けて保存(&A)...", "-", "終了(&X)"}));
    QCOMPARE(texts(m_main->mnuView), (QStringList{"ｽﾃｰﾀｽ ﾊﾞｰ(&B)"}));
    QCOMPARE(texts(m_main->mnuTools),
             (QStringList{"バッファクリア(&C)", "-", "点滅データをデフォルトに戻す(&D)", "-",
                          "通信確認(&O)..."}));
    QCOMPARE(texts(m_main->mnuHelp),
             (QStringList{"LEDモードについて", "-", "ヘルプ(&H)", "バージョン情報(&A)"}));
    // The list is filled by the calls of texts above, so this check must come after all four
    // menus. The letters after "&" are menu mnemonics and do not count as shortcuts.
    QCOMPARE(withShortcut, QStringList());
    QVERIFY(m_main->mnuViewStatusBar->isCheckable());
    QVERIFY(m_main->mnuViewStatusBar->isChecked());
}

void TestMainWindow::statusBarStartsWithItsPanels()
{
    StatusBar* bar = m_main->sbStatusBar;
    QCOMPARE(bar->panelText(1), QStringLiteral("ｽﾃｰﾀｽ"));
    QCOMPARE(bar->panelText(2), QString());
    const QLocale locale = QLocale::system();
    QCOMPARE(bar->panelText(3), locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    // The time panel shows hours and minutes; allow for a minute turning over meanwhile.
    const QString format = hoursAndMinutesFormat(locale);
    const QString now = locale.toString(QTime::currentTime(), format);
    const QString before = locale.toString(QTime::currentTime().addSecs(-60), format);
    QVERIFY2(bar->panelText(4) == now || bar->panelText(4) == before,
             qPrintable(bar->panelText(4)));
    // Panel 2 must have exactly this width; the other three need only reach a minimum and may be
    // wider.
    QCOMPARE(bar->panel(2)->width(), twips(5000));
    QVERIFY(bar->panel(1)->width() >= twips(1440));
    QVERIFY(bar->panel(3)->width() >= twips(1000));
    QVERIFY(bar->panel(4)->width() >= twips(1000));
}

void TestMainWindow::timePanelDropsSeconds_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C") << QLocale::c() << "HH:mm";
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << "H:mm";
    // The mark for morning and afternoon and the hour without a leading zero must both be kept;
    // only seconds are left out.
    QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << "h:mm AP";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "HH:mm";
}

void TestMainWindow::timePanelDropsSeconds()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    // The locale is passed in, so the rows do not depend on the settings of the machine that runs
    // them.
    QCOMPARE(hoursAndMinutesFormat(locale), expected);
}

void TestMainWindow::statusTextsSurviveAHiddenBar()
{
    m_main->mnuViewStatusBar->trigger();
    QVERIFY(!m_main->sbStatusBar->isVisible());
    // Written while the bar is hidden: the texts must be kept and be there when it is shown again.
    m_main->SetStatusText(1, QStringLiteral("読出し完了"));
    m_main->SetStatusText(2, QStringLiteral("/tmp/a.eep"));
    // Panels count from 1 to 4, so 0 and 5 lie just outside. These texts must leave panels 1 and 2
    // as they are, and panel 0 reads back as empty.
    m_main->SetStatusText(0, QStringLiteral("lost"));
    m_main->SetStatusText(5, QStringLiteral("lost"));
    m_main->mnuViewStatusBar->trigger();
    QVERIFY(m_main->sbStatusBar->isVisible());
    QCOMPARE(m_main->statusText(1), QStringLiteral("読出し完了"));
    QCOMPARE(m_main->statusText(2), QStringLiteral("/tmp/a.eep"));
    // The lines above ask the window; this one asks the panel itself, so that the stored and the
    // displayed text cannot differ.
    QCOMPARE(m_main->sbStatusBar->panel(1)->text(), QStringLiteral("読出し完了"));
    QCOMPARE(m_main->statusText(0), QString());
}

void TestMainWindow::viewMenuTogglesTheBarAndControlsStay()
{
    const QRect grid = m_main->MSFlexGrid1->geometry();
    // geometry() is relative to the parent and would miss a shift of the parent or of the whole
    // window; the position on the screen shows that as well.
    const QPoint gridOnScreen = m_main->MSFlexGrid1->mapToGlobal(QPoint());
    m_main->mnuViewStatusBar->trigger();
    QVERIFY(!m_main->mnuViewStatusBar->isChecked());
    QVERIFY(!m_main->sbStatusBar->isVisible());
    QCOMPARE(m_main->MSFlexGrid1->geometry(), grid);
    QCOMPARE(m_main->MSFlexGrid1->mapToGlobal(QPoint()), gridOnScreen);
    m_main->mnuViewStatusBar->trigger();
    QVERIFY(m_main->mnuViewStatusBar->isChecked());
    QVERIFY(m_main->sbStatusBar->isVisible());
}

void TestMainWindow::exitAndCloseBoxEndTheProgram()
{
    QSignalSpy closing(m_main, &frmMain::closing);
    m_main->mnuFileExit->trigger();
    QCOMPARE(closing.count(), 1);
    QVERIFY(!m_main->isVisible());

    // Closing only hides the window and does not destroy it, so it can be shown and closed again,
    // and the signal comes once for each close.
    m_main->show();
    QVERIFY(m_main->close());
    QCOMPARE(closing.count(), 2);
}

void TestMainWindow::closeWaitsForARunningExchange()
{
    QSignalSpy closing(m_main, &frmMain::closing);
    {
        // The hold lasts until the end of this inner block, where its destructor frees the gate;
        // the checks after the block see the window with the gate free.
        BusyGate::Hold hold = m_gate->tryHold();
        // Without a hold the checks below would look at a free gate and prove nothing.
        QVERIFY(hold);
        QVERIFY(!m_main->Command_read->isEnabled());
        QVERIFY(!m_main->MSFlexGrid1->isEnabled());
        QVERIFY(!m_main->mnuFileOpen->isEnabled());
        // Refused, not failed: close() returns false, the window stays visible and the signal is
        // not sent yet.
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isVisible());
        QCOMPARE(closing.count(), 0);
    }
    QVERIFY(m_main->Command_read->isEnabled());
    // Nobody calls close() again: the window remembers the refused request and carries it out once
    // the gate is free. qWaitFor runs the event loop meanwhile, so the close may also arrive as a
    // later event.
    QVERIFY(QTest::qWaitFor([&] { return closing.count() == 1; }));
    QVERIFY(!m_main->isVisible());
}

void TestMainWindow::everyControlIsNamedForScreenReaders()
{
    QList<QWidget*> controls{m_main->Command_open,  m_main->Command_save, m_main->Command_read,
                             m_main->Command_write, m_main->Command_cp12, m_main->Command_cp21,
                             m_main->MSFlexGrid1,   m_main->Frame1};
    // The arrays for the four LEDs count from 0, whereas the status bar's panels below count from
    // 1.
    for (std::size_t i = 0; i < 4; ++i) {
        controls << m_main->Combo_led[i] << m_main->Text_time[i] << m_main->Command_led[i];
    }
    for (int p = 1; p <= 4; ++p) {
        // Panel 2 starts with an empty text, so its name cannot come from its text alone.
        controls << m_main->sbStatusBar->panel(p);
    }
    // 24 names come together: 8 single controls, 3 controls for each of 4 LEDs, and 4 panels. A
    // name used twice would be held once in the set below, making it smaller than the list.
    QStringList names;
    for (QWidget* w : controls) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY(iface);
        const QString name = iface->text(QAccessible::Name);
        QVERIFY2(!name.isEmpty(), qPrintable(w->objectName()));
        names << name;
    }
    // The four "実行" buttons, lists and boxes must be told apart by ear.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

MIRELO_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
