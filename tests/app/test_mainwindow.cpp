#include "app/mainwindow.h"
#include "app/statusbar.h"
#include "common/busygate.h"
#include "common/twips.h"
#include "editor/patterngridview.h"
#include "editor/timelegend.h"
#include "paintcounter.h"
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
#include <QProgressBar>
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
    void progressPaintsLaterWithTheLatestValue();
    void viewMenuTogglesTheBarAndControlsStay();
    void exitAndCloseBoxEndTheProgram();
    void closeWaitsForARunningExchange();
    void everyControlIsNamedForScreenReaders();

private:
    BusyGate* m_gate = nullptr;
    MainWindow* m_main = nullptr;
};

void TestMainWindow::init()
{
    m_gate = new BusyGate;
    m_main = new MainWindow(*m_gate);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestMainWindow::cleanup()
{
    delete m_main;
    delete m_gate;
}

void TestMainWindow::controlsSitAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twipsPlace");
    QTest::newRow("frame label") << "clientFrame" << QRect(0, 0, 9870, 6675);
    QTest::newRow("open") << "openButton" << QRect(315, 180, 1050, 780);
    QTest::newRow("save") << "saveButton" << QRect(1485, 180, 1050, 780);
    QTest::newRow("read") << "readButton" << QRect(2925, 180, 1050, 780);
    QTest::newRow("write") << "writeButton" << QRect(4095, 180, 1050, 780);
    QTest::newRow("note") << "instructionsLabel" << QRect(5535, 180, 4200, 735);
    QTest::newRow("copy 1 to 2") << "copyLed1To2Button" << QRect(585, 1125, 2670, 330);
    QTest::newRow("copy 2 to 1") << "copyLed2To1Button" << QRect(3285, 1125, 2715, 330);
    QTest::newRow("Mode label") << "rowCaption0" << QRect(90, 1710, 510, 240);
    QTest::newRow("Time label") << "rowCaption1" << QRect(90, 2070, 420, 240);
    QTest::newRow("list 1") << "modeList1" << QRect(585, 1620, 1335, 300);
    QTest::newRow("list 4") << "modeList4" << QRect(4680, 1620, 1350, 300);
    QTest::newRow("run 3") << "timeFillButton3" << QRect(3555, 1980, 555, 330);
    QTest::newRow("time 2") << "timeBox2" << QRect(2745, 2025, 465, 285);
    QTest::newRow("grid") << "patternGrid" << QRect(135, 2340, 6000, 4155);
    QTest::newRow("legend") << "timeLegend" << QRect(6345, 945, 3345, 5640);
}

void TestMainWindow::controlsSitAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, twipsPlace);
    auto* widget = m_main->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->geometry(),
             twipsRect(twipsPlace.x(), twipsPlace.y(), twipsPlace.width(), twipsPlace.height()));
}

void TestMainWindow::windowIsFixedGreyAndPlaced()
{
    QCOMPARE(m_main->minimumSize(), m_main->maximumSize());
    QCOMPARE(m_main->frameGeometry().size(), QSize(twips(10000), twips(7500)));
    QCOMPARE(m_main->frameGeometry().topLeft(), QPoint(twips(500), twips(500)));
    QCOMPARE(m_main->palette().color(QPalette::Window), QColor(192, 192, 192));
    const Qt::WindowFlags flags = m_main->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_main->statusPanels->height(), twips(270));
    QCOMPARE(m_main->statusPanels->geometry().bottom(), m_main->rect().bottom());
}

void TestMainWindow::pictureButtonsShowPictures()
{
    for (QToolButton* b :
         {m_main->openButton, m_main->saveButton, m_main->readButton, m_main->writeButton}) {
        QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
    QCOMPARE(m_main->saveButton->toolTip(), QStringLiteral("名前を付けて保存"));
    QCOMPARE(m_main->readButton->toolTip(), QStringLiteral("データの読出し"));
    QCOMPARE(m_main->writeButton->toolTip(), QStringLiteral("データの書込み"));
}

void TestMainWindow::menusHaveTheirItemsInOrder()
{
    QStringList withShortcut;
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
    QCOMPARE(bar.size(), 5);
    QCOMPARE(bar[0]->text(), QStringLiteral("ファイル(&F)"));
    QCOMPARE(bar[1]->text(), QStringLiteral("編集(&E)"));
    QCOMPARE(bar[2]->text(), QStringLiteral("表示(&V)"));
    QCOMPARE(bar[3]->text(), QStringLiteral("ツール(&T)"));
    QCOMPARE(bar[4]->text(), QStringLiteral("ヘルプ(&H)"));
    QCOMPARE(texts(m_main->fileMenu),
             (QStringList{"開く(&O)...", "サンプルを開く(&E)", "-", "上書き保存(&S)",
                          "名前を付けて保存(&A)...", "-", "終了(&X)"}));
    QCOMPARE(texts(m_main->editMenu),
             (QStringList{"元に戻す(&U)", "やり直し(&R)", "-", "切り取り(&T)", "コピー(&C)",
                          "貼り付け(&P)", "削除(&D)", "-", "すべて選択(&A)", "-",
                          "ステップを挿入(&I)", "ステップを削除(&L)", "-", "パターン生成(&G)..."}));
    // The platform's keys for the clipboard's commands, and keys of their own for the steps.
    QCOMPARE(m_main->cutAction->shortcuts(), QKeySequence::keyBindings(QKeySequence::Cut));
    QVERIFY(m_main->cutAction->shortcuts().contains(QKeySequence("Ctrl+X")));
    QVERIFY(m_main->copyAction->shortcuts().contains(QKeySequence("Ctrl+C")));
    QVERIFY(m_main->copyAction->shortcuts().contains(QKeySequence("Ctrl+Ins")));
    QVERIFY(m_main->pasteAction->shortcuts().contains(QKeySequence("Shift+Ins")));
    QCOMPARE(m_main->deleteAction->shortcut(), QKeySequence(QKeySequence::Delete));
    QCOMPARE(m_main->selectAllAction->shortcut(), QKeySequence("Ctrl+A"));
    QCOMPARE(m_main->insertStepsAction->shortcut(), QKeySequence("Ctrl+Shift+I"));
    QCOMPARE(m_main->removeStepsAction->shortcut(), QKeySequence("Ctrl+Shift+L"));
    // ... which collide with nothing else in the window and no standard key of the platform.
    QList<QKeySequence> keys;
    for (QAction* a : m_main->findChildren<QAction*>()) {
        keys << a->shortcuts();
    }
    for (const QKeySequence& key : {QKeySequence("Ctrl+Shift+I"), QKeySequence("Ctrl+Shift+L")}) {
        QCOMPARE(keys.count(key), 1);
        for (int standard = QKeySequence::HelpContents; standard <= QKeySequence::Backspace;
             ++standard) {
            QVERIFY(!QKeySequence::keyBindings(QKeySequence::StandardKey(standard)).contains(key));
        }
    }
    // The grid's context menu holds the same items.
    const QList<QAction*> onGrid = m_main->patternGrid->actions();
    QCOMPARE(m_main->patternGrid->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(onGrid.size(), 9);
    QCOMPARE(onGrid.first(), m_main->cutAction);
    QVERIFY(onGrid.at(4)->isSeparator());
    QCOMPARE(onGrid.last(), m_main->removeStepsAction);
    QCOMPARE(m_main->undoAction->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
    QCOMPARE(m_main->redoAction->shortcuts(),
             (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}));
    // Nothing to undo or redo in a new window.
    QVERIFY(!m_main->undoAction->isEnabled());
    QVERIFY(!m_main->redoAction->isEnabled());
    QCOMPARE(texts(m_main->viewMenu), (QStringList{"ｽﾃｰﾀｽ ﾊﾞｰ(&B)", "-", "プレビュー(&P)"}));
    QCOMPARE(texts(m_main->toolsMenu),
             (QStringList{"バッファクリア(&C)", "-", "点滅データをデフォルトに戻す(&D)",
                          "書込み後に照合(&V)", "-", "通信確認(&O)..."}));
    QCOMPARE(texts(m_main->helpMenu),
             (QStringList{"LEDモードについて", "-", "ヘルプ(&H)", "バージョン情報(&A)"}));
    QCOMPARE(withShortcut,
             (QStringList{"元に戻す(&U)", "やり直し(&R)", "切り取り(&T)", "コピー(&C)",
                          "貼り付け(&P)", "削除(&D)", "すべて選択(&A)", "ステップを挿入(&I)",
                          "ステップを削除(&L)", "プレビュー(&P)"}));
    QCOMPARE(m_main->previewAction->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(m_main->statusBarAction->isCheckable());
    QVERIFY(m_main->statusBarAction->isChecked());
}

void TestMainWindow::statusBarStartsWithItsPanels()
{
    StatusBar* bar = m_main->statusPanels;
    QCOMPARE(bar->panelText(StatusPanel::Message), QStringLiteral("ｽﾃｰﾀｽ"));
    QCOMPARE(bar->panelText(StatusPanel::File), QString());
    const QLocale locale = QLocale::system();
    QCOMPARE(bar->panelText(StatusPanel::Date), locale.toString(QDate::currentDate(), QLocale::ShortFormat));
    // The time panel shows hours and minutes; allow for a minute turning over meanwhile.
    const QString format = hoursAndMinutesFormat(locale);
    const QString now = locale.toString(QTime::currentTime(), format);
    const QString before = locale.toString(QTime::currentTime().addSecs(-60), format);
    QVERIFY2(bar->panelText(StatusPanel::Time) == now || bar->panelText(StatusPanel::Time) == before,
             qPrintable(bar->panelText(StatusPanel::Time)));
    QCOMPARE(bar->panel(StatusPanel::File)->width(), twips(5000));
    QVERIFY(bar->panel(StatusPanel::Message)->width() >= twips(1440));
    QVERIFY(bar->panel(StatusPanel::Date)->width() >= twips(1000));
    QVERIFY(bar->panel(StatusPanel::Time)->width() >= twips(1000));
}

void TestMainWindow::timePanelDropsSeconds_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("C") << QLocale::c() << "HH:mm";
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << "H:mm";
    QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << "h:mm AP";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "HH:mm";
}

void TestMainWindow::timePanelDropsSeconds()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(hoursAndMinutesFormat(locale), expected);
}

void TestMainWindow::statusTextsSurviveAHiddenBar()
{
    m_main->statusBarAction->trigger();
    QVERIFY(!m_main->statusPanels->isVisible());
    m_main->setStatusText(StatusPanel::Message, QStringLiteral("読出し完了"));
    m_main->setStatusText(StatusPanel::File, QStringLiteral("/tmp/a.eep"));
    m_main->statusBarAction->trigger();
    QVERIFY(m_main->statusPanels->isVisible());
    QCOMPARE(m_main->statusText(StatusPanel::Message), QStringLiteral("読出し完了"));
    QCOMPARE(m_main->statusText(StatusPanel::File), QStringLiteral("/tmp/a.eep"));
    QCOMPARE(m_main->statusPanels->panel(StatusPanel::Message)->text(), QStringLiteral("読出し完了"));
}

// An exchange reports every byte; the bar paints none of them there and then (that would stand
// between an acknowledgement and the next byte), but follows with the latest value.
void TestMainWindow::progressPaintsLaterWithTheLatestValue()
{
    StatusBar* bar = m_main->statusPanels;
    QProgressBar* progress = bar->progressBar();
    bar->showProgress(0, 256);
    QVERIFY(progress->isVisible());
    QVERIFY(!bar->panel(StatusPanel::Message)->isVisible());
    QCOMPARE(progress->maximum(), 256);
    test::PaintCounter paints(progress);
    for (int done = 1; done <= 256; ++done) {
        bar->showProgress(done, 256);
    }
    QCOMPARE(paints.count, 0);
    QTRY_COMPARE(progress->value(), 256);
    QTRY_VERIFY(paints.count > 0);
    bar->hideProgress();
    QVERIFY(!progress->isVisible());
    QVERIFY(bar->panel(StatusPanel::Message)->isVisible());
}

void TestMainWindow::viewMenuTogglesTheBarAndControlsStay()
{
    const QRect grid = m_main->patternGrid->geometry();
    const QPoint gridOnScreen = m_main->patternGrid->mapToGlobal(QPoint());
    m_main->statusBarAction->trigger();
    QVERIFY(!m_main->statusBarAction->isChecked());
    QVERIFY(!m_main->statusPanels->isVisible());
    QCOMPARE(m_main->patternGrid->geometry(), grid);
    QCOMPARE(m_main->patternGrid->mapToGlobal(QPoint()), gridOnScreen);
    m_main->statusBarAction->trigger();
    QVERIFY(m_main->statusBarAction->isChecked());
    QVERIFY(m_main->statusPanels->isVisible());
}

void TestMainWindow::exitAndCloseBoxEndTheProgram()
{
    QSignalSpy closing(m_main, &MainWindow::closing);
    m_main->exitAction->trigger();
    QCOMPARE(closing.count(), 1);
    QVERIFY(!m_main->isVisible());

    m_main->show();
    QVERIFY(m_main->close());
    QCOMPARE(closing.count(), 2);
}

void TestMainWindow::closeWaitsForARunningExchange()
{
    QSignalSpy closing(m_main, &MainWindow::closing);
    {
        BusyGate::Hold hold = m_gate->tryHold();
        QVERIFY(hold);
        QVERIFY(!m_main->readButton->isEnabled());
        QVERIFY(!m_main->patternGrid->isEnabled());
        QVERIFY(!m_main->openAction->isEnabled());
        QVERIFY(!m_main->close());
        QVERIFY(m_main->isVisible());
        QCOMPARE(closing.count(), 0);
    }
    QVERIFY(m_main->readButton->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return closing.count() == 1; }));
    QVERIFY(!m_main->isVisible());
}

void TestMainWindow::everyControlIsNamedForScreenReaders()
{
    QList<QWidget*> controls{m_main->openButton,        m_main->saveButton,
                             m_main->readButton,        m_main->writeButton,
                             m_main->copyLed1To2Button, m_main->copyLed2To1Button,
                             m_main->patternGrid,       m_main->timeLegend};
    for (std::size_t i = 0; i < 4; ++i) {
        controls << m_main->modeLists[i] << m_main->timeBoxes[i] << m_main->timeFillButtons[i];
    }
    for (const StatusPanel p :
         {StatusPanel::Message, StatusPanel::File, StatusPanel::Date, StatusPanel::Time}) {
        controls << m_main->statusPanels->panel(p);
    }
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
