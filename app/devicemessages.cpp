/*
 * Turns the outcome of an exchange with the kit into Japanese text: a short line for the message
 * panel, and a longer one for the result box of a failed read or write. The panel line depends on
 * the kind of exchange and its result; the box text also works out the pattern byte where the
 * exchange stopped and adds the reason. Nothing is stored between calls.
 */
#include "devicemessages.h"

#include "kitprotocol.h"
#include "linefailuretexts.h"

#include <QCoreApplication>

namespace mirelo {

namespace {

bool isWrite(KitExchange exchange)
{
    // A restore counts as a write because it too can leave the kit's pattern partly rewritten,
    // which the failure text has to say.
    return exchange == KitExchange::WritePattern || exchange == KitExchange::RestoreDefault;
}

// Why the exchange stopped, in the words of the result box.
QString whyItStopped(const ExchangeOutcome& outcome)
{
    using Result = ExchangeOutcome::Result;
    switch (outcome.result) {
    case Result::Succeeded:
        break;
    case Result::NoReply:
        // The limit comes in milliseconds and is shown in seconds; dividing by 1000.0 keeps the
        // fraction, so 1500 reads 1.5, not 1.
        return QCoreApplication::translate("mirelo::DeviceMessages", "%1 秒以内に応答がありませんでした")
            .arg(KitProtocol::replyLimitMs(outcome.exchange) / 1000.0);
    case Result::WrongTerminator:
        return QCoreApplication::translate("mirelo::DeviceMessages", "「@」ではありませんでした");
    case Result::WrongAcknowledgement:
        return QCoreApplication::translate("mirelo::DeviceMessages", "応答が「w」ではありませんでした");
    case Result::LineError:
        return QCoreApplication::translate("mirelo::DeviceMessages", "通信エラー: %1").arg(lineFailureReason(outcome.lineFailure));
    case Result::Cancelled:
        return QCoreApplication::translate("mirelo::DeviceMessages", "中止されました");
    }
    return {};
}

} // namespace

QString messagePanelText(const ExchangeOutcome& outcome)
{
    using Result = ExchangeOutcome::Result;
    switch (outcome.exchange) {
    case KitExchange::FirmwareQuery:
        return outcome.succeeded()
                   ? QCoreApplication::translate("mirelo::DeviceMessages", "ﾌｧｰﾑｳｴｱ:%1").arg(KitProtocol::firmwareText(outcome.firmware))
                   : QCoreApplication::translate("mirelo::DeviceMessages", "ﾊﾞｰｼﾞｮﾝ読出し失敗");
    case KitExchange::ReadPattern:
        if (outcome.succeeded()) {
            return {};
        }
        return outcome.result == Result::WrongTerminator ? QCoreApplication::translate("mirelo::DeviceMessages", "ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)")
                                                         : QCoreApplication::translate("mirelo::DeviceMessages", "ﾃﾞｰﾀ読出し失敗");
    case KitExchange::WritePattern:
    case KitExchange::RestoreDefault:
        break;
    }
    if (outcome.succeeded()) {
        return {};
    }
    return outcome.result == Result::WrongAcknowledgement ? QCoreApplication::translate("mirelo::DeviceMessages", "ﾃﾞｰﾀ書込み失敗(ﾀｰﾐﾈｰｼｮﾝなし)")
                                                          : QCoreApplication::translate("mirelo::DeviceMessages", "ﾃﾞｰﾀ書込み失敗");
}

QString failedExchangeMessage(const ExchangeOutcome& outcome)
{
    // The pattern byte it stopped at: the one not acknowledged, or the first one of a read's
    // reply that did not come.
    const int step = outcome.done / patternLedCount + 1;
    // Bytes run LED by LED within a step, and both numbers shown start at 1. With four LEDs, 6
    // bytes done gives step 6 / 4 + 1 = 2 and LED 6 % 4 + 1 = 3.
    const int led = outcome.done % patternLedCount + 1;
    const QString why = whyItStopped(outcome);
    if (isWrite(outcome.exchange)) {
        return QCoreApplication::translate("mirelo::DeviceMessages", "データの書込みに失敗しました。\rステップ %1 の LED%2 で止まりました（%3）。\r"
                  "キットのパターンは途中まで書き換わっています。"
                  "もう一度書き込むか、読み出して確かめてください。")
            .arg(step)
            .arg(led)
            .arg(why);
    }
    // With the whole pattern in, the step worked out above would lie one past the last (256 / 4 +
    // 1 = 65 for 64 steps of four LEDs), so the text names the end mark instead.
    if (outcome.done >= patternByteCount) {
        return QCoreApplication::translate("mirelo::DeviceMessages", "データの読出しに失敗しました。\r終わりの印で止まりました（%1）。").arg(why);
    }
    return QCoreApplication::translate("mirelo::DeviceMessages", "データの読出しに失敗しました。\rステップ %1 の LED%2 で止まりました（%3）。")
        .arg(step)
        .arg(led)
        .arg(why);
}

} // namespace mirelo
