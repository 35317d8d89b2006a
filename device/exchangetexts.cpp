/*
 * Turns the outcome of an exchange into the short text for the message panel, choosing first by
 * the kind of exchange and then by how it ended. A read without its terminator and a write with a
 * wrong acknowledgement have texts of their own; other failures of a read or a write share one
 * general text.
 */
#include "exchangetexts.h"

#include "kitprotocol.h"

#include <QCoreApplication>

namespace mirelo {

QString messagePanelText(const ExchangeOutcome& outcome)
{
    using Result = ExchangeOutcome::Result;
    switch (outcome.exchange) {
    case KitExchange::FirmwareQuery:
        return outcome.succeeded()
                   ? QCoreApplication::translate("mirelo::ExchangeTexts", "ﾌｧｰﾑｳｴｱ:%1")
                         .arg(KitProtocol::firmwareText(outcome.firmware))
                   : QCoreApplication::translate("mirelo::ExchangeTexts", "ﾊﾞｰｼﾞｮﾝ読出し失敗");
    case KitExchange::ReadPattern:
        if (outcome.succeeded()) {
            return {};
        }
        return outcome.result == Result::WrongTerminator
                   ? QCoreApplication::translate("mirelo::ExchangeTexts",
                                                 "ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)")
                   : QCoreApplication::translate("mirelo::ExchangeTexts", "ﾃﾞｰﾀ読出し失敗");
    case KitExchange::WritePattern:
    case KitExchange::RestoreDefault:
        // Write and restore share the texts below the switch, so a failed restore reads like a
        // failed write.
        break;
    }
    if (outcome.succeeded()) {
        return {};
    }
    return outcome.result == Result::WrongAcknowledgement
               ? QCoreApplication::translate("mirelo::ExchangeTexts",
                                             "ﾃﾞｰﾀ書込み失敗(ﾀｰﾐﾈｰｼｮﾝなし)")
               : QCoreApplication::translate("mirelo::ExchangeTexts", "ﾃﾞｰﾀ書込み失敗");
}

} // namespace mirelo
