/*
 * Checks the wording made from an ExchangeOutcome or a LineFailure, without opening a port: each
 * outcome is put together by hand. Qt Test runs a function ending in _data first and then the test
 * of the same name once per row. The panel and line failure texts are asked of the window's
 * function and of its counterpart in the cli namespace, which are expected to agree. Expected
 * texts are compared whole, so a changed space, bracket or carriage return fails a row.
 */
#include "devicemessages.h"
#include "kittexts.h"
#include "linefailuretexts.h"
#include "testmain.h"

#include <QTest>

using namespace mirelo;
using Result = ExchangeOutcome::Result;
using Kind = LineFailure::Kind;

namespace {

// done is the number of pattern bytes finished when the exchange ended, which the failure messages
// turn into a step and an LED. The line failure keeps its default here; rows that need a
// particular one set it on the returned outcome.
ExchangeOutcome outcomeOf(KitExchange exchange, Result result, int done = 0)
{
    ExchangeOutcome outcome;
    outcome.exchange = exchange;
    outcome.result = result;
    outcome.done = done;
    return outcome;
}

// The device name is only text and need not exist. The port number, the busy mark, the port's own
// reason and the access details stay at their defaults, so a row that tests one of them sets it
// afterwards.
LineFailure failureOf(Kind kind, QSerialPort::SerialPortError error = QSerialPort::NoError,
                      const QString& systemReason = {})
{
    LineFailure failure;
    failure.kind = kind;
    failure.device = QStringLiteral("/dev/ttyUSB0");
    failure.error = error;
    failure.systemReason = systemReason;
    return failure;
}

const QString readFailed = QStringLiteral("データの読出しに失敗しました。\r");
const QString writeFailed = QStringLiteral("データの書込みに失敗しました。\r");
// Begins with its own carriage return because it follows a finished sentence. Only write and
// restore rows append it; a failed read is expected without it.
const QString halfWritten = QStringLiteral("\rキットのパターンは途中まで書き換わっています。"
                                           "もう一度書き込むか、読み出して確かめてください。");

} // namespace

// The words for an exchange and a line failure, in the window and in mirelo-cli.
class TestDeviceMessages : public QObject
{
    Q_OBJECT

private slots:
    // The message panel's words for every way an exchange can end; mirelo-cli passes the same
    // on in its --json results, but none for a port that never opened.
    void messagePanelTexts_data()
    {
        QTest::addColumn<ExchangeOutcome>("outcome");
        QTest::addColumn<QString>("text");
        // These three are the short half-width forms of the message panel. Two of them hide the
        // file-level constants of the same names, which hold the longer sentences of
        // failedExchangeMessage().
        const QString firmwareFailed = QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ読出し失敗");
        const QString readFailed = QStringLiteral(u"ﾃﾞｰﾀ読出し失敗");
        const QString writeFailed = QStringLiteral(u"ﾃﾞｰﾀ書込み失敗");
        ExchangeOutcome firmware = outcomeOf(KitExchange::FirmwareQuery, Result::Succeeded, 12);
        // Five bytes are expected as five characters: KIT as it stands, 0xB1 as the half-width
        // katakana ｱ, and the control byte 0x01 as the replacement character U+FFFD.
        firmware.firmware = QByteArrayLiteral("KIT\xb1\x01");
        QTest::newRow("firmware query, succeeded")
            << firmware << QStringLiteral(u"ﾌｧｰﾑｳｴｱ:KITｱ\uFFFD");
        // These results share one text. The result's number goes into the row name so that a
        // failing row can be told from the others.
        for (const Result result : {Result::NoReply, Result::LineError, Result::Cancelled}) {
            QTest::addRow("firmware query, result %d", int(result))
                << outcomeOf(KitExchange::FirmwareQuery, result) << firmwareFailed;
        }
        // A pattern that was read gives an empty panel text, unlike the firmware query, whose
        // answer is itself the thing to show.
        QTest::newRow("read, succeeded")
            << outcomeOf(KitExchange::ReadPattern, Result::Succeeded) << QString();
        QTest::newRow("read, wrong terminator")
            << outcomeOf(KitExchange::ReadPattern, Result::WrongTerminator)
            << QStringLiteral(u"ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)");
        for (const Result result : {Result::NoReply, Result::LineError, Result::Cancelled}) {
            QTest::addRow("read, result %d", int(result))
                << outcomeOf(KitExchange::ReadPattern, result) << readFailed;
        }
        // Restoring the default is expected to use the words of a write, so both exchanges go
        // through the same rows.
        for (const KitExchange exchange :
             {KitExchange::WritePattern, KitExchange::RestoreDefault}) {
            const char* name = exchange == KitExchange::WritePattern ? "write" : "restore";
            QTest::addRow("%s, succeeded", name)
                << outcomeOf(exchange, Result::Succeeded) << QString();
            QTest::addRow("%s, wrong acknowledgement", name)
                << outcomeOf(exchange, Result::WrongAcknowledgement)
                << QStringLiteral(u"ﾃﾞｰﾀ書込み失敗(ﾀｰﾐﾈｰｼｮﾝなし)");
            for (const Result result : {Result::NoReply, Result::LineError, Result::Cancelled}) {
                QTest::addRow("%s, result %d", name, int(result))
                    << outcomeOf(exchange, result) << writeFailed;
            }
        }
    }

    void messagePanelTexts()
    {
        QFETCH(ExchangeOutcome, outcome);
        QFETCH(QString, text);
        QCOMPARE(messagePanelText(outcome), text);
        QCOMPARE(cli::messagePanelText(outcome), text);
        // Every failed row is used a second time as a port that was refused at opening. That shows
        // the empty command line text holds for each kind of exchange, whatever result the row
        // began with. The change is harmless because QFETCH made a local copy.
        if (!outcome.succeeded()) {
            outcome.result = Result::LineError;
            outcome.lineFailure = failureOf(Kind::OpenRefused, QSerialPort::DeviceNotFoundError);
            QCOMPARE(cli::messagePanelText(outcome), QString());
        }
    }

    // Where a failed exchange stopped, counted from the pattern byte it stopped at, and why.
    void failedExchangeMessages_data()
    {
        // The place follows from done, with four LED bytes to a step: the step is done / 4 + 1 and
        // the LED is done % 4 + 1.
        QTest::addColumn<ExchangeOutcome>("outcome");
        QTest::addColumn<QString>("text");
        QTest::newRow("write, no acknowledgement of byte 0")
            << outcomeOf(KitExchange::WritePattern, Result::NoReply, 0)
            << writeFailed +
                   QStringLiteral(
                       "ステップ 1 の LED1 で止まりました（5 秒以内に応答がありませんでした）。") +
                   halfWritten;
        // The last of the 256 bytes: 255 / 4 is 63 with 3 left over, hence step 64 and LED4.
        QTest::newRow("write, wrong acknowledgement of the last byte")
            << outcomeOf(KitExchange::WritePattern, Result::WrongAcknowledgement, 255)
            << writeFailed +
                   QStringLiteral(
                       "ステップ 64 の LED4 で止まりました（応答が「w」ではありませんでした）。") +
                   halfWritten;
        // 37 is 9 * 4 + 1, hence step 10 and LED2. A restore is worded as a write, including the
        // warning about a half-written pattern.
        ExchangeOutcome closed = outcomeOf(KitExchange::RestoreDefault, Result::LineError, 37);
        closed.lineFailure = failureOf(Kind::Closed);
        QTest::newRow("restore, the port closed at byte 37")
            << closed
            << writeFailed +
                   QStringLiteral(
                       "ステップ 10 の LED2 で止まりました（通信エラー: the port was closed）。") +
                   halfWritten;
        QTest::newRow("read, nothing came")
            << outcomeOf(KitExchange::ReadPattern, Result::NoReply, 0)
            << readFailed +
                   QStringLiteral(
                       "ステップ 1 の LED1 で止まりました（5 秒以内に応答がありませんでした）。");
        // With done at 256 all 64 * 4 pattern bytes have come, so there is no step to name; the
        // same sum would give a step 65. The message names the end mark instead.
        QTest::newRow("read, the pattern came but not its end mark")
            << outcomeOf(KitExchange::ReadPattern, Result::NoReply, 256)
            << readFailed +
                   QStringLiteral("終わりの印で止まりました（5 秒以内に応答がありませんでした）。");
        // One more than the pattern, because the end mark's byte did arrive but was the wrong one.
        // The place is still the end mark; only the reason differs from the row above.
        QTest::newRow("read, wrong terminator")
            << outcomeOf(KitExchange::ReadPattern, Result::WrongTerminator, 257)
            << readFailed +
                   QStringLiteral("終わりの印で止まりました（「@」ではありませんでした）。");
        // 130 is 32 * 4 + 2, hence step 33 and LED3. The failure carries no system reason, so
        // fixed words stand in for it, and the error's name is left out of this message.
        ExchangeOutcome lost = outcomeOf(KitExchange::ReadPattern, Result::LineError, 130);
        lost.lineFailure = failureOf(Kind::DeviceLost, QSerialPort::ResourceError);
        QTest::newRow("read, the kit went away after 130 bytes")
            << lost
            << readFailed +
                   QStringLiteral("ステップ 33 の LED3 で止まりました（通信エラー: the device "
                                  "went away or stopped working）。");
        // 5 is 1 * 4 + 1, hence step 2 and LED2. Here the system gave a reason, and it is shown as
        // it came.
        ExchangeOutcome broken = outcomeOf(KitExchange::WritePattern, Result::LineError, 5);
        broken.lineFailure = failureOf(Kind::WriteFailed, QSerialPort::WriteError,
                                       QStringLiteral("Input/output error"));
        QTest::newRow("write, a byte could not be sent")
            << broken
            << writeFailed +
                   QStringLiteral(
                       "ステップ 2 の LED2 で止まりました（通信エラー: Input/output error）。") +
                   halfWritten;
    }

    void failedExchangeMessages()
    {
        QFETCH(ExchangeOutcome, outcome);
        QFETCH(QString, text);
        QCOMPARE(failedExchangeMessage(outcome), text);
    }

    // Each kind of line failure in words: the window's details pane and mirelo-cli say the
    // same, the window's shorter form leaves the brackets out.
    void lineFailures_data()
    {
        QTest::addColumn<LineFailure>("failure");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("reason");
        // The number itself is the explanation, so details and reason are alike and UnknownError
        // is not mentioned.
        LineFailure invalid = failureOf(Kind::InvalidPortNumber, QSerialPort::UnknownError);
        invalid.portNumber = 300;
        QTest::newRow("invalid port number") << invalid << QStringLiteral("invalid port number 300")
                                             << QStringLiteral("invalid port number 300");
        QTest::newRow("absent") << failureOf(Kind::OpenRefused, QSerialPort::DeviceNotFoundError,
                                             QStringLiteral("No such file or directory"))
                                << QStringLiteral("No such file or directory (DeviceNotFoundError)")
                                << QStringLiteral("No such file or directory");
        // The port's reason repeats the system's word for word, and the details must then give it
        // only once.
        LineFailure busy = failureOf(Kind::OpenRefused, QSerialPort::PermissionError,
                                     QStringLiteral("Device or resource busy"));
        busy.busy = true;
        busy.portReason = busy.systemReason;
        QTest::newRow("busy") << busy
                              << QStringLiteral("Device or resource busy (PermissionError; another "
                                                "program is using the port)")
                              << QStringLiteral("Device or resource busy");
        // Now the two reasons differ, so the port's goes between the error's name and the note
        // about the other program. The row above keeps its own copy of the failure and is not
        // touched by this change.
        busy.portReason = QStringLiteral("Permission error while locking the device");
        QTest::newRow("busy, in Qt's words as well")
            << busy
            << QStringLiteral("Device or resource busy (PermissionError; Permission error while "
                              "locking the device; another program is using the port)")
            << QStringLiteral("Device or resource busy");
        // The group's name is set along with the denial, and the details quote it to tell the user
        // who may open the device.
        LineFailure denied = failureOf(Kind::OpenRefused, QSerialPort::PermissionError,
                                       QStringLiteral("Permission denied"));
        denied.access.denied = true;
        denied.access.group = QStringLiteral("dialout");
        QTest::newRow("denied") << denied
                                << QStringLiteral("Permission denied (PermissionError; the device "
                                                  "is open to the group \"dialout\")")
                                << QStringLiteral("Permission denied");
        // The prefix says what failed, and no error name follows in brackets, so the long and the
        // short form are the same.
        QTest::newRow("settings")
            << failureOf(Kind::SettingsRefused, QSerialPort::UnsupportedOperationError,
                         QStringLiteral("Invalid argument"))
            << QStringLiteral("cannot apply the line settings: Invalid argument")
            << QStringLiteral("cannot apply the line settings: Invalid argument");
        QTest::newRow("not open") << failureOf(Kind::NotOpen, QSerialPort::NotOpenError)
                                  << QStringLiteral("the port is not open")
                                  << QStringLiteral("the port is not open");
        QTest::newRow("write error") << failureOf(Kind::WriteFailed, QSerialPort::WriteError,
                                                  QStringLiteral("Input/output error"))
                                     << QStringLiteral("Input/output error (WriteError)")
                                     << QStringLiteral("Input/output error");
        // No system reason is given, so the fixed words are used, yet the details still add the
        // error's name. The short form drops the brackets.
        QTest::newRow("lost") << failureOf(Kind::DeviceLost, QSerialPort::ReadError)
                              << QStringLiteral(
                                     "the device went away or stopped working (ReadError)")
                              << QStringLiteral("the device went away or stopped working");
        QTest::newRow("closed") << failureOf(Kind::Closed) << QStringLiteral("the port was closed")
                                << QStringLiteral("the port was closed");
    }

    void lineFailures()
    {
        QFETCH(LineFailure, failure);
        QFETCH(QString, details);
        QFETCH(QString, reason);
        // The command line's text is held against the window's long form, never the short one, so
        // a change to either wording has to be made in both.
        QCOMPARE(lineFailureDetails(failure), details);
        QCOMPARE(cli::lineFailureText(failure), details);
        QCOMPARE(lineFailureReason(failure), reason);
    }
};

MIRELO_TEST_MAIN(TestDeviceMessages)

#include "test_devicemessages.moc"
