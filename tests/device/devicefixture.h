#pragma once

#include "devicecommands.h"
#include "editorcommands.h"
#include "mainwindow.h"
#include "busygate.h"
#include "messages.h"
#include "pattern.h"
#include "kitprotocol.h"
#include "portdialog.h"
#include "serialline.h"
#include "gridmodel.h"
#include "patterntable.h"
#include "kitsimprocess.h"
#include "modalwatcher.h"
#include "windowparts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace mirelo::test {

// A message box as the user saw it, details pane included.
struct SeenBox
{
    QString title;
    QString text; // as the program passed it, carriage returns included
    QString details;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// The main window with the editor's and the device's commands wired as start-up wires them,
// the port and the protocol, a virtual kit and a watcher for the modal windows.
struct DeviceFixture
{
    DeviceFixture()
    {
        for (int n = 1; n <= 4; ++n) {
            qunsetenv(QByteArray("MIRELO_COM").append(QByteArray::number(n)).constData());
        }
        main = std::make_unique<MainWindow>(gate);
        editor = std::make_unique<EditorCommands>(*main, table, grid, gate);
        protocol = std::make_unique<KitProtocol>(com);
        commands = std::make_unique<DeviceCommands>(*main, table, grid, gate, com, *protocol);
        clearPatternTable(table);
        tableToGrid(table, grid);
        main->show();
    }
    ~DeviceFixture()
    {
        commands.reset();
        protocol.reset();
        editor.reset();
        main.reset();
    }

    // Starts the kit with `options` (after setting its EEPROM when `eeprom` is given) and puts
    // it behind port `port`.
    bool startKit(const QStringList& options = {}, int port = 1, const QByteArray& eeprom = {})
    {
        if (!eeprom.isEmpty() && !kit.setEeprom(eeprom)) {
            return false;
        }
        if (!kit.start(options)) {
            qWarning("%s", qPrintable(kit.errorString()));
            return false;
        }
        qputenv(QByteArray("MIRELO_COM").append(QByteArray::number(port)).constData(),
                kit.devicePath().toLocal8Bit());
        return true;
    }

    // The port opened the way the user opens it: the port dialog, `port` chosen, OK.
    bool connectPort(int port = 1)
    {
        PortDialog dialog(main.get(), com, *protocol, gate);
        dialog.open();
        portParts(dialog).option(port)->click();
        return clickOk(dialog) && dialog.result() == QDialog::Accepted && com.isOpen();
    }

    // OK on the dialog, and the event loop until its check is over (its failure box answered
    // by whoever answers boxes); whether a kit was found.
    static bool clickOk(PortDialog& dialog)
    {
        QSignalSpy finished(&dialog, &PortDialog::checkFinished);
        portParts(dialog).okButton->click();
        if (finished.isEmpty() && !finished.wait(30000)) {
            return false;
        }
        return finished.first().first().toBool();
    }

    // A command run as the user runs it (its button or menu item, in `run`), and the event loop
    // until it is over, its boxes answered by whoever answers them.
    bool runCommand(const std::function<void()>& run)
    {
        QSignalSpy finished(commands.get(), &DeviceCommands::commandFinished);
        run();
        return !finished.isEmpty() || finished.wait(30000);
    }

    // Answers the next message box with OK and records it. A dialog left open while its check
    // waits for the kit is a modal window too; it is passed over, and the handler waits on for
    // the box (it must then be the only one queued).
    // `then` runs once the box has closed, from the loop it was shown in.
    void answerBox(SeenBox* seen = nullptr, std::function<void()> then = {})
    {
        watcher.onNext([this, seen, then](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                answerBox(seen, then);
                return;
            }
            SeenBox record{box->windowTitle(), box->property(messageTextProperty).toString(),
                           box->detailedText(), box->icon(), box->standardButtons()};
            boxes.append(record);
            if (seen) {
                *seen = record;
            }
            box->button(QMessageBox::Ok)->click();
            if (then) {
                QTimer::singleShot(0, then);
            }
        });
    }

    // Hands the next port dialog to `check`, then presses `button` on it from the dialog's own
    // event loop (OK waits for the kit in a loop of its own, in which the watcher must run).
    void answerPortDialog(const char* button, std::function<void(PortDialog*)> check = {})
    {
        watcher.onNext([button, check](QWidget* w) {
            auto* dialog = qobject_cast<PortDialog*>(w);
            if (!dialog) {
                w->close();
                return;
            }
            if (check) {
                check(dialog);
            }
            QTimer::singleShot(0, dialog->findChild<QPushButton*>(QString::fromLatin1(button)),
                               &QPushButton::click);
        });
    }

    QString panel() const { return main->statusText(StatusPanel::Message); }

    QByteArray tableBytes() const
    {
        return QByteArray(reinterpret_cast<const char*>(table.data()), patternByteCount);
    }

    void setTable(const QByteArray& bytes)
    {
        std::copy_n(bytes.cbegin(), patternByteCount, table.begin());
    }

    QStringList gridTexts() const
    {
        QStringList texts;
        for (int row = GridModel::firstStepRow; row <= GridModel::lastStepRow; ++row) {
            for (int col = 1; col < GridModel::colCount; ++col) {
                texts << grid.cellText(row, col);
            }
        }
        return texts;
    }

    // The texts the grid shows for `bytes`, as tableToGrid writes them.
    static QStringList gridTextsFor(const QByteArray& bytes)
    {
        QStringList texts;
        for (const char c : bytes) {
            const auto b = static_cast<quint8>(c);
            texts << QString::number(patternMode(b)) << QString::number(patternTime(b));
        }
        return texts;
    }

    KitSim kit;
    PatternBytes table{};
    BusyGate gate;
    GridModel grid;
    std::unique_ptr<MainWindow> main;
    SerialLine com;
    std::unique_ptr<EditorCommands> editor;
    std::unique_ptr<KitProtocol> protocol;
    std::unique_ptr<DeviceCommands> commands;
    ModalWatcher watcher;
    QList<SeenBox> boxes;
};

// 256 pattern bytes that differ from their neighbours and never hold a time of 32, which the
// grid's leave rule would cut back to 31.
inline QByteArray distinctPattern(int offset = 0)
{
    QByteArray bytes(patternByteCount, '\0');
    for (int i = 0; i < patternByteCount; ++i) {
        bytes[i] = static_cast<char>(patternByte((i + offset) % 8, 1 + (i * 7 + offset) % 31));
    }
    return bytes;
}

inline const QString infoTitle = QStringLiteral(u"ｲﾝﾌｫﾒｰｼｮﾝ");
inline const QString portFailureTitle = QStringLiteral(u"ﾎﾟｰﾄｵｰﾌﾟﾝ失敗");
inline const QString kitMissingText =
    QStringLiteral(u"Mirelo キットが接続されていません。\r接続を確認してください。");

} // namespace mirelo::test
