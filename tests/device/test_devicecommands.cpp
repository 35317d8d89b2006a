#include "statusbar.h"
#include "devicefixture.h"
#include "duringexchange.h"
#include "patterngridview.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>

#include <optional>

using mirelo::test::parts;
using mirelo::test::portParts;
using namespace mirelo;
using mirelo::test::DeviceFixture;
using mirelo::test::distinctPattern;
using mirelo::test::SeenBox;

namespace {

enum class Command
{
    Read,
    Write,
    Restore,
};

// Runs a command the way the user does, its button or its menu item, until it is over.
bool run(DeviceFixture& f, Command command)
{
    return f.runCommand([&] {
        switch (command) {
        case Command::Read:
            parts(*f.main).readButton->click();
            break;
        case Command::Write:
            parts(*f.main).writeButton->click();
            break;
        case Command::Restore:
            parts(*f.main).restoreDefaultAction->trigger();
            break;
        }
    });
}

// The values a shown progress bar sends to the accessibility bridge, and when: each one that
// QProgressBar::setValue takes while the bar shows goes there as an event (the bridge is off in
// tests, so nothing would receive it; its valueChanged comes from the same place).
class ToldValues : public QObject
{
public:
    explicit ToldValues(QProgressBar* bar)
    {
        m_clock.start();
        connect(bar, &QProgressBar::valueChanged, this, [this, bar](int value) {
            if (bar->isVisible()) {
                values << value;
                whenNs << m_clock.nsecsElapsed();
            }
        });
    }

    QList<int> values;
    QList<qint64> whenNs;

private:
    QElapsedTimer m_clock;
};

const QString readDone = QStringLiteral("データの読出が完了しました。");
const QString readFailed = QStringLiteral("データの読出しに失敗しました。");
const QString writeDone = QStringLiteral("データの書き込みが完了しました。");
const QString writeFailed = QStringLiteral("データの書込みに失敗しました。");
const QString halfWritten = QStringLiteral("キットのパターンは途中まで書き換わっています。"
                                           "もう一度書き込むか、読み出して確かめてください。");
const QString lineLost = QStringLiteral("通信エラー: the device went away or stopped working");

// Records, as each message box shows, whether the line was delivering one of its signals:
// a box shown from inside the line's notification would have the port's frames below it.
class BoxShowProbe : public QObject
{
public:
    explicit BoxShowProbe(const SerialLine& line)
        : m_line(line)
    {
        qApp->installEventFilter(this);
    }
    ~BoxShowProbe() override { qApp->removeEventFilter(this); }

    int boxes = 0;
    int underTheLine = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QMessageBox*>(watched)) {
            ++boxes;
            underTheLine += m_line.isReporting() ? 1 : 0;
        }
        return false;
    }

private:
    const SerialLine& m_line;
};

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(std::optional<Command>)

class TestDeviceCommands : public QObject
{
    Q_OBJECT

private slots:
    void closedPortShowsTheDialogAndRunsNothing_data();
    void closedPortShowsTheDialogAndRunsNothing();
    void outcomes_data();
    void outcomes();
    void noBoxShowsFromInsideTheLine_data();
    void noBoxShowsFromInsideTheLine();
    void theKitHangsUpWhileTheResultBoxShows();
    void writeSendsGridEditsNotYetInTheTable();
    void verifyAfterWrite_data();
    void verifyAfterWrite();
    void verifyAfterWriteIsRemembered();
    void nothingElseStartsDuringAnExchange();
    void aScreenReaderIsToldTheProgressAFewTimesASecond();
    void closingDuringAnExchangeWaitsForIt();
    void portCheckFromTheMenuClosesAnOpenPortFirst();
    void focusGoesBackWhereTheCommandStarted_data();
    void focusGoesBackWhereTheCommandStarted();
};

void TestDeviceCommands::closedPortShowsTheDialogAndRunsNothing_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("read") << Command::Read;
    QTest::newRow("write") << Command::Write;
    QTest::newRow("restore") << Command::Restore;
}

// The not-set texts, then the port dialog; the command does not run afterwards even when the
// user opens the port in that dialog.
void TestDeviceCommands::closedPortShowsTheDialogAndRunsNothing()
{
    QFETCH(Command, command);
    DeviceFixture f;
    QVERIFY(f.startKit());
    const QByteArray before = f.tableBytes();
    SeenBox box;
    f.answerBox(&box);
    bool dialogShown = false;
    bool com1Selected = false;
    QString panelMeanwhile;
    f.answerPortDialog("okButton", [&](PortDialog* dialog) {
        dialogShown = dialog->parentWidget() == f.main.get() && dialog->isModal() &&
                      f.commands->portDialog() == dialog;
        com1Selected = portParts(*dialog).com1Option->isChecked();
        panelMeanwhile = f.panel();
    });
    QVERIFY(run(f, command));

    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(box.title, test::infoTitle);
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.text, QStringLiteral("通信ポートを設定して下さい。"));
    QVERIFY(dialogShown);
    QVERIFY(com1Selected);
    QCOMPARE(panelMeanwhile, QStringLiteral("通信ポートが未設定"));
    QCOMPARE(f.commands->portDialog(), nullptr);
    // The dialog did its check, and that is all that went over the line.
    QVERIFY(f.com.isOpen());
    QCOMPARE(f.panel(), QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITSIM V1.00"));
    QCOMPARE(f.tableBytes(), before);
    QVERIFY(f.kit.stop());
    QCOMPARE(f.kit.received(), QByteArray("V"));
}

void TestDeviceCommands::outcomes_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("bytesSent"); // pattern bytes the kit got, for a write or a restore
    QTest::addColumn<bool>("portStaysOpen");
    // The result box's text; a pattern where how far the reply got before the kit went away
    // depends on what the system delivered before the hang-up.
    QTest::addColumn<QString>("text");

    const auto exactly = [](const QString& text) { return QRegularExpression::escape(text); };
    QTest::newRow("read") << Command::Read << QStringList() << true << 0 << true
                          << exactly(readDone);
    QTest::newRow("read, wrong terminator: the bytes are shown all the same")
        << Command::Read << QStringList{QStringLiteral("--wrong-terminator")} << false << 0 << true
        << exactly(readFailed +
                   QStringLiteral("\r終わりの印で止まりました（「@」ではありませんでした）。"));
    QTest::newRow("read, the kit hangs up after 100 bytes")
        << Command::Read << QStringList{QStringLiteral("--hangup-at"), QStringLiteral("100")}
        << false << 0 << false
        << exactly(readFailed + QStringLiteral("\rステップ ")) +
               QStringLiteral("([1-9]|1[0-9]|2[0-6]) の LED[1-4] ") +
               exactly(QStringLiteral("で止まりました（%1）。").arg(lineLost));
    QTest::newRow("write") << Command::Write << QStringList() << true << 256 << true
                           << exactly(writeDone);
    QTest::newRow("write, wrong acknowledgement of byte 10")
        << Command::Write << QStringList{QStringLiteral("--wrong-ack"), QStringLiteral("10")}
        << false << 11 << true
        << exactly(
               writeFailed +
               QStringLiteral(
                   "\rステップ 3 の LED3 で止まりました（応答が「w」ではありませんでした）。\r") +
               halfWritten);
    QTest::newRow("write, the kit hangs up at byte 50")
        << Command::Write << QStringList{QStringLiteral("--hangup-at"), QStringLiteral("50")}
        << false << 51 << false
        << exactly(writeFailed +
                   QStringLiteral("\rステップ 13 の LED3 で止まりました（%1）。\r").arg(lineLost) +
                   halfWritten);
    QTest::newRow("restore") << Command::Restore << QStringList() << true << 256 << true
                             << exactly(writeDone);
    QTest::newRow("restore, wrong acknowledgement of byte 0")
        << Command::Restore << QStringList{QStringLiteral("--wrong-ack"), QStringLiteral("0")}
        << false << 1 << true
        << exactly(
               writeFailed +
               QStringLiteral(
                   "\rステップ 1 の LED1 で止まりました（応答が「w」ではありませんでした）。\r") +
               halfWritten);
}

// Each command's texts and message box, and what it leaves in the table, the grid and the kit.
void TestDeviceCommands::outcomes()
{
    QFETCH(Command, command);
    QFETCH(QStringList, options);
    QFETCH(bool, ok);
    QFETCH(int, bytesSent);
    QFETCH(bool, portStaysOpen);
    QFETCH(QString, text);
    DeviceFixture f;
    const QByteArray inKit = distinctPattern(3);
    QVERIFY(f.startKit(options, 2, inKit));
    QVERIFY(f.connectPort(2));
    // The editor holds another pattern than the kit.
    const QByteArray inEditor = distinctPattern(11);
    f.setTable(inEditor);
    tableToGrid(f.table, f.grid);
    const QStringList gridBefore = f.gridTexts();
    SeenBox box;
    f.answerBox(&box);

    QVERIFY(run(f, command));

    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(box.title, test::infoTitle);
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(box.details.isEmpty());
    QCOMPARE(f.com.isOpen(), portStaysOpen);
    QVERIFY(!f.gate.isBusy());
    QVERIFY(!parts(*f.main).statusPanels->progressBar()->isVisible());
    QVERIFY(parts(*f.main).statusPanels->panel(StatusPanel::Message)->isVisible());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(parts(*f.main).readButton->isEnabled());
    QVERIFY(parts(*f.main).patternGrid->isEnabled());
    QVERIFY(f.kit.stop());
    const QByteArray received = f.kit.received();

    if (command == Command::Read) {
        QCOMPARE(f.panel(), ok ? QStringLiteral("読出し完了") : QStringLiteral("読出し失敗"));
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(text))
                     .match(box.text)
                     .hasMatch(),
                 qPrintable(box.text));
        QCOMPARE(received, QByteArray("VR"));
        // The grid shows the table after every read; the table holds the kit's bytes unless
        // the reply never came whole.
        const QByteArray expected = portStaysOpen ? inKit : inEditor;
        QCOMPARE(f.tableBytes(), expected);
        QCOMPARE(f.gridTexts(), DeviceFixture::gridTextsFor(expected));
        return;
    }

    QCOMPARE(f.panel(), ok ? QStringLiteral("書込み完了") : QStringLiteral("書込み失敗"));
    QVERIFY2(
        QRegularExpression(QRegularExpression::anchoredPattern(text)).match(box.text).hasMatch(),
        qPrintable(box.text));
    const QByteArray sent = command == Command::Write ? inEditor : QByteArray(256, '\xff');
    // After the port dialog's "V".
    QCOMPARE(received, QByteArray("VW") + sent.left(bytesSent));
    if (ok) {
        QCOMPARE(f.kit.eeprom(), sent);
    }
    // Neither changes what the editor shows; the restore does not touch the table either.
    QCOMPARE(f.tableBytes(), inEditor);
    QCOMPARE(f.gridTexts(), gridBefore);
}

void TestDeviceCommands::noBoxShowsFromInsideTheLine_data()
{
    QTest::addColumn<std::optional<Command>>("command"); // none: the port dialog's check
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("verify");
    // Past the port dialog's firmware text, within a read's reply and a write's bytes.
    const QStringList hangUp{QStringLiteral("--hangup-at"), QStringLiteral("100")};
    QTest::newRow("port check, the kit hangs up")
        << std::optional<Command>()
        << QStringList{QStringLiteral("--hangup-at"), QStringLiteral("3")} << false;
    QTest::newRow("read") << std::optional(Command::Read) << QStringList() << false;
    QTest::newRow("read, the kit hangs up") << std::optional(Command::Read) << hangUp << false;
    QTest::newRow("write") << std::optional(Command::Write) << QStringList() << false;
    QTest::newRow("write, verified") << std::optional(Command::Write) << QStringList() << true;
    QTest::newRow("write, wrong acknowledgement")
        << std::optional(Command::Write)
        << QStringList{QStringLiteral("--wrong-ack"), QStringLiteral("3")} << false;
    QTest::newRow("restore, the kit hangs up")
        << std::optional(Command::Restore) << hangUp << false;
}

// The exchange ends inside the line's notification (the last byte of a reply, a hang-up); the
// result box, the port dialog's too, comes after it from the event loop.
void TestDeviceCommands::noBoxShowsFromInsideTheLine()
{
    QFETCH(std::optional<Command>, command);
    QFETCH(QStringList, options);
    QFETCH(bool, verify);
    DeviceFixture f;
    QVERIFY(f.startKit(options));
    const BoxShowProbe probe(f.com);
    f.answerBox();
    if (!command) {
        PortDialog dialog(f.main.get(), f.com, *f.protocol, f.gate);
        dialog.open();
        QVERIFY(!DeviceFixture::clickOk(dialog));
    } else {
        QVERIFY(f.connectPort());
        f.commands->setVerifiesAfterWrite(verify);
        QVERIFY(run(f, *command));
    }
    QCOMPARE(probe.boxes, 1);
    QCOMPARE(probe.underTheLine, 0);
}

// While the user reads the result, the kit goes away: the line hears of it while the box shows
// and closes the port (not under a frame of its own that the box's loop runs inside), the box
// stays until the user closes it, and the next command says the port is not set.
void TestDeviceCommands::theKitHangsUpWhileTheResultBoxShows()
{
    DeviceFixture f;
    QVERIFY(f.startKit());
    QVERIFY(f.connectPort());
    bool closedWhileShowing = false;
    f.watcher.onNext([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        QCOMPARE(box->property(messageTextProperty).toString(), readDone);
        QVERIFY(f.kit.stop());
        closedWhileShowing = QTest::qWaitFor([&] { return !f.com.isOpen(); });
        QVERIFY(box->isVisible());
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(run(f, Command::Read));
    QVERIFY(closedWhileShowing);
    QCOMPARE(f.panel(), QStringLiteral("読出し完了"));
    QVERIFY(!f.gate.isBusy());

    SeenBox box;
    f.answerBox(&box);
    f.answerPortDialog("cancelButton");
    QVERIFY(run(f, Command::Read));
    QCOMPARE(box.text, QStringLiteral("通信ポートを設定して下さい。"));
    QCOMPARE(f.panel(), QStringLiteral("通信ポートが未設定"));
}

// The write takes the grid as the user left it, a time still being typed included: the leave
// rule cuts it back to 31 before the table is rebuilt.
void TestDeviceCommands::writeSendsGridEditsNotYetInTheTable()
{
    DeviceFixture f;
    QVERIFY(f.startKit());
    QVERIFY(f.connectPort());
    f.grid.setCurrentCell(3, 3); // step 3, LED2 mode
    f.grid.keyPress('4');        // moves on to step 4
    f.grid.setCurrentCell(5, 8); // step 5, LED4 time
    f.grid.keyPress('4');
    f.grid.keyPress('5');
    QCOMPARE(f.grid.currentText(), QStringLiteral("45"));
    QByteArray expected(256, '\x1f');
    expected[patternIndex(2, 1)] = static_cast<char>(patternByte(4, 1));
    expected[patternIndex(4, 3)] = static_cast<char>(patternByte(0, 31));
    QVERIFY(f.tableBytes() != expected);
    f.answerBox();

    QVERIFY(run(f, Command::Write));

    QCOMPARE(f.panel(), QStringLiteral("書込み完了"));
    QCOMPARE(f.tableBytes(), expected);
    QVERIFY(f.kit.stop());
    QCOMPARE(f.kit.eeprom(), expected);
}

void TestDeviceCommands::verifyAfterWrite_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("verify");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("details"); // empty: the command succeeds
    const int step22Led2 = patternIndex(21, 1);
    QTest::newRow("write, verified") << Command::Write << true << QStringList() << QString();
    QTest::newRow("write, verified, the kit stores a byte wrong")
        << Command::Write << true << QStringList{"--store-wrong", QString::number(step22Led2)}
        << QStringLiteral("照合: ステップ 22 の LED2 が書き込んだ内容と違います。");
    QTest::newRow("write, not verified: the same kit passes, as before")
        << Command::Write << false << QStringList{"--store-wrong", QString::number(step22Led2)}
        << QString();
    QTest::newRow("write, verified, the read-back fails")
        << Command::Write << true << QStringList{"--wrong-terminator"}
        << QStringLiteral("照合のための読出しに失敗しました。");
    QTest::newRow("restore, verified") << Command::Restore << true << QStringList() << QString();
    QTest::newRow("restore, verified, the kit stores its first byte wrong")
        << Command::Restore << true << QStringList{"--store-wrong", "0"}
        << QStringLiteral("照合: ステップ 1 の LED1 が書き込んだ内容と違います。\n"
                          "書き込んだ値: モード 7、時間 1\nキットの値: モード 7、時間 2\n"
                          "違うバイトは全部で 1 個です。");
}

// The read-back follows a write that succeeded; a kit that holds something else fails the
// command, and neither the table nor the grid changes by the read.
void TestDeviceCommands::verifyAfterWrite()
{
    QFETCH(Command, command);
    QFETCH(bool, verify);
    QFETCH(QStringList, options);
    QFETCH(QString, details);
    DeviceFixture f;
    QVERIFY(f.startKit(options, 1, distinctPattern(3)));
    QVERIFY(f.connectPort());
    f.commands->setVerifiesAfterWrite(verify);
    QCOMPARE(parts(*f.main).verifyAfterWriteAction->isChecked(), verify);
    const QByteArray inEditor = distinctPattern(11);
    f.setTable(inEditor);
    tableToGrid(f.table, f.grid);
    const QStringList gridBefore = f.gridTexts();
    SeenBox box;
    f.answerBox(&box);

    QVERIFY(run(f, command));

    const bool ok = details.isEmpty();
    QCOMPARE(f.panel(), ok ? QStringLiteral("書込み完了") : QStringLiteral("書込み失敗"));
    QCOMPARE(box.title, test::infoTitle);
    QCOMPARE(box.text, ok ? writeDone : writeFailed);
    QVERIFY2(box.details.startsWith(details), qPrintable(box.details));
    QCOMPARE(box.details.isEmpty(), ok);
    QCOMPARE(f.tableBytes(), inEditor);
    QCOMPARE(f.gridTexts(), gridBefore);
    QVERIFY(!f.gate.isBusy());
    QVERIFY(f.kit.stop());
    const QByteArray sent = command == Command::Write ? inEditor : QByteArray(256, '\xff');
    QCOMPARE(f.kit.received(), "VW" + sent + (verify ? "R" : ""));
}

void TestDeviceCommands::verifyAfterWriteIsRemembered()
{
    {
        DeviceFixture f;
        f.commands->setVerifiesAfterWrite(false);
    }
    {
        DeviceFixture f;
        QVERIFY(!parts(*f.main).verifyAfterWriteAction->isChecked());
        QVERIFY(parts(*f.main).verifyAfterWriteAction->isCheckable());
        QCOMPARE(parts(*f.main).verifyAfterWriteAction->text(),
                 QStringLiteral("書込み後に照合(&V)"));
        QCOMPARE(parts(*f.main).verifyAfterWriteAction->parent(), parts(*f.main).toolsMenu);
        // As the user does it: the menu item.
        parts(*f.main).verifyAfterWriteAction->trigger();
        QVERIFY(f.commands->verifiesAfterWrite());
    }
    DeviceFixture f;
    QVERIFY(parts(*f.main).verifyAfterWriteAction->isChecked());
    f.commands->setVerifiesAfterWrite(false);
}

// While a write waits for the kit, the window runs on and shows the progress, but no second
// exchange, file command, fill or grid edit starts, and nothing else goes over the line.
void TestDeviceCommands::nothingElseStartsDuringAnExchange()
{
    DeviceFixture f;
    // Paced like the real kit (about a second and a half for the write), so that the status bar
    // has time to show the progress move.
    QVERIFY(f.startKit({QStringLiteral("--baud"), QStringLiteral("19200"),
                        QStringLiteral("--write-ms"), QStringLiteral("4")}));
    QVERIFY(f.connectPort());
    const QByteArray pattern = distinctPattern(5);
    f.setTable(pattern);
    tableToGrid(f.table, f.grid);

    // The busy cursor lasts exactly as long as the line is busy: on as the exchange starts, off
    // as it ends, and off over the result box, which waits for the user's click (the gate is
    // still held then, but the box is modal, so nothing else can be reached anyway).
    auto busyCursor = [] {
        return QApplication::overrideCursor() &&
               QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    };
    int starts = 0;
    bool busyFromTheStart = false;
    bool normalAtTheEnd = false;
    bool normalOverTheBox = false;
    // Connected after the handlers' own connections, so these see what the handlers did.
    connect(f.protocol.get(), &KitProtocol::exchangeStarted, this, [&] {
        ++starts;
        busyFromTheStart = busyCursor();
    });
    connect(f.protocol.get(), &KitProtocol::exchangeFinished, this,
            [&] { normalAtTheEnd = QApplication::overrideCursor() == nullptr; });
    f.watcher.onNext([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        normalOverTheBox = QApplication::overrideCursor() == nullptr;
        f.boxes.append({box->windowTitle(), box->property(messageTextProperty).toString(),
                        box->detailedText(), box->icon(), box->standardButtons()});
        box->button(QMessageBox::Ok)->click();
    });

    QList<int> progress;
    bool disabled = true;
    bool busyMeanwhile = true;
    test::DuringExchange during(f.com, *f.protocol, [&] {
        StatusProgressBar* bar = parts(*f.main).statusPanels->progressBar();
        // In the message panel's place.
        if (bar->isVisible() && bar->maximum() == 256 &&
            !parts(*f.main).statusPanels->panel(StatusPanel::Message)->isVisible()) {
            progress << bar->shownValue();
        }
        disabled = disabled && f.gate.isBusy() && !parts(*f.main).readButton->isEnabled() &&
                   !parts(*f.main).writeButton->isEnabled() &&
                   !parts(*f.main).openButton->isEnabled() &&
                   !parts(*f.main).patternGrid->isEnabled() &&
                   !parts(*f.main).timeFillButtons[0]->isEnabled() &&
                   !parts(*f.main).restoreDefaultAction->isEnabled() &&
                   !parts(*f.main).portCheckAction->isEnabled();
        busyMeanwhile = busyMeanwhile && busyCursor();
        // Every way in, the handlers themselves included.
        f.commands->readFromKit();
        f.commands->writeToKit();
        f.commands->restoreKitDefault();
        f.commands->checkConnection();
        parts(*f.main).readButton->click();
        parts(*f.main).clearBufferAction->trigger();
        f.editor->clearBuffer();
        f.editor->copyLed(1, 2);
        QTest::keyClick(parts(*f.main).patternGrid, Qt::Key_5);
    });
    QVERIFY(run(f, Command::Write));

    // One poke as the write starts and one for every acknowledgement but the last.
    QVERIFY2(during.runs() >= patternByteCount, qPrintable(QString::number(during.runs())));
    QVERIFY(disabled);
    QCOMPARE(starts, 1);
    QVERIFY(busyFromTheStart);
    QVERIFY(busyMeanwhile);
    QVERIFY(normalAtTheEnd);
    QVERIFY(normalOverTheBox);
    QVERIFY2(progress.size() >= 2 && progress.first() < progress.last(),
             qPrintable(QString::number(progress.size())));
    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(f.boxes.first().text, writeDone);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(f.panel(), QStringLiteral("書込み完了"));
    QCOMPARE(f.tableBytes(), pattern);
    QCOMPARE(f.gridTexts(), DeviceFixture::gridTextsFor(pattern));
    QVERIFY(f.kit.stop());
    QCOMPARE(f.kit.received(), QByteArray("VW") + pattern);
    QCOMPARE(f.kit.eeprom(), pattern);
}

// The bar paints its progress many times a second, but each value a screen reader is told is an
// event the window's thread sends between two bytes: it is told the first value, then at most
// one a quarter of a second, and the value the write ends on, the whole pattern.
void TestDeviceCommands::aScreenReaderIsToldTheProgressAFewTimesASecond()
{
    DeviceFixture f;
    // Paced like the real kit: about a second and a half.
    QVERIFY(f.startKit({QStringLiteral("--baud"), QStringLiteral("19200"),
                        QStringLiteral("--write-ms"), QStringLiteral("4")}));
    QVERIFY(f.connectPort());
    StatusProgressBar* bar = parts(*f.main).statusPanels->progressBar();
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(node && node->valueInterface());
    ToldValues told(bar);
    QList<int> painted;
    int readFirst = -1;
    test::DuringExchange during(f.com, *f.protocol, [&] {
        if (readFirst < 0) {
            readFirst = node->valueInterface()->currentValue().toInt();
        }
        if (painted.isEmpty() || painted.last() != bar->shownValue()) {
            painted << bar->shownValue();
        }
    });
    f.answerBox();
    QVERIFY(run(f, Command::Write));

    QCOMPARE(readFirst, 0);
    QVERIFY(!told.values.isEmpty());
    QCOMPARE(told.values.last(), 256);
    QCOMPARE(bar->maximum(), 256);
    // Only the last one may follow the one before sooner (a millisecond's slack for the bar's
    // clock starting just before it sends).
    const qint64 intervalNs = qint64(StatusProgressBar::accessibleIntervalMs - 1) * 1000000;
    for (qsizetype i = 1; i + 1 < told.values.size(); ++i) {
        QVERIFY2(told.whenNs[i] - told.whenNs[i - 1] >= intervalNs,
                 qPrintable(QStringLiteral("value %1 after %2 ns")
                                .arg(told.values[i])
                                .arg(told.whenNs[i] - told.whenNs[i - 1])));
        QVERIFY(told.values[i] > told.values[i - 1]);
    }
    // Painted five times as often: to fail, nearly every painted value would have had to come a
    // quarter of a second after the one before, a write many times its length.
    QVERIFY2(painted.size() > 2 * told.values.size(),
             qPrintable(QStringLiteral("%1 painted, %2 told").arg(painted.size()).arg(told.values.size())));
    QVERIFY(!bar->isVisible());
    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(f.boxes.first().text, writeDone);
}

// A close asked for during an exchange waits until the command is over (its message read),
// then the window closes.
void TestDeviceCommands::closingDuringAnExchangeWaitsForIt()
{
    DeviceFixture f;
    QVERIFY(f.startKit({QStringLiteral("--baud"), QStringLiteral("19200"),
                        QStringLiteral("--write-ms"), QStringLiteral("1")}));
    QVERIFY(f.connectPort());
    QSignalSpy closing(f.main.get(), &MainWindow::closing);
    bool refused = false;
    bool asked = false;
    // Ask once the write is under way: a fixed delay could fire before it starts on a busy
    // machine.
    connect(f.protocol.get(), &KitProtocol::progress, f.main.get(), [&](int done, int) {
        if (!asked && done > 10) {
            asked = true;
            refused = f.gate.isBusy() && !f.main->close() && f.main->isVisible();
        }
    });
    f.answerBox();

    QVERIFY(run(f, Command::Restore));

    QVERIFY(asked);
    QVERIFY(refused);
    QCOMPARE(f.boxes.size(), 1);
    QCOMPARE(f.boxes.first().text, writeDone);
    QTRY_COMPARE(closing.count(), 1);
    QVERIFY(!f.main->isVisible());
    QVERIFY(f.kit.stop());
    QCOMPARE(f.kit.eeprom(), QByteArray(256, '\xff'));
}

// "通信確認(&O)..." closes an open port as the dialog comes up; CANCEL leaves it closed.
enum class StartedBy
{
    MouseClick,
    SpaceKey,
    ShortcutInTheGrid,
};
Q_DECLARE_METATYPE(StartedBy)

void TestDeviceCommands::focusGoesBackWhereTheCommandStarted_data()
{
    QTest::addColumn<StartedBy>("how");
    QTest::addColumn<QString>("button");
    QTest::newRow("読出し clicked") << StartedBy::MouseClick << "readButton";
    QTest::newRow("書込み pressed with Space") << StartedBy::SpaceKey << "writeButton";
    QTest::newRow("読出し by its key from the grid")
        << StartedBy::ShortcutInTheGrid << "readButton";
}

// Once the result box closes, the focus is where it was when the command began (on the button
// that started it, or in the grid for a key), not on the window's first control; the box
// itself opens over the main window.
void TestDeviceCommands::focusGoesBackWhereTheCommandStarted()
{
    QFETCH(StartedBy, how);
    QFETCH(QString, button);
    DeviceFixture f;
    QVERIFY(f.startKit());
    QVERIFY(f.connectPort());
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
    f.main->move(30, 40);
    auto* started = f.main->findChild<QToolButton*>(button);
    QVERIFY(started);
    QPoint boxCentre;
    f.watcher.onNext([&boxCentre](QWidget* box) {
        boxCentre = box->frameGeometry().center();
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });

    QWidget* expected = started;
    QVERIFY(f.runCommand([&] {
        switch (how) {
        case StartedBy::MouseClick:
            QTest::mouseClick(started, Qt::LeftButton);
            break;
        case StartedBy::SpaceKey:
            started->setFocus(Qt::TabFocusReason);
            QTest::keyClick(started, Qt::Key_Space);
            break;
        case StartedBy::ShortcutInTheGrid:
            parts(*f.main).patternGrid->setFocus();
            expected = parts(*f.main).patternGrid;
            QTest::keySequence(parts(*f.main).patternGrid, started->shortcut());
            break;
        }
    }));
    // The window's focus, which the keyboard reaches as soon as the window is active again.
    QTRY_COMPARE(f.main->focusWidget(), expected);
    QCOMPARE(boxCentre, f.main->frameGeometry().center());
}

void TestDeviceCommands::portCheckFromTheMenuClosesAnOpenPortFirst()
{
    DeviceFixture f;
    QVERIFY(f.startKit({}, 3));
    QVERIFY(f.connectPort(3));
    bool closedMeanwhile = false;
    bool com1Selected = false;
    f.answerPortDialog("cancelButton", [&](PortDialog* dialog) {
        closedMeanwhile = !f.com.isOpen();
        com1Selected = portParts(*dialog).com1Option->isChecked();
    });
    parts(*f.main).portCheckAction->trigger();
    QVERIFY(closedMeanwhile);
    QVERIFY(com1Selected);
    QVERIFY(!f.com.isOpen());
    QVERIFY(f.boxes.isEmpty());
}

MIRELO_TEST_MAIN(TestDeviceCommands)

#include "test_devicecommands.moc"
