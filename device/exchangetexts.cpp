#include "device/exchangetexts.h"

#include "device/kitprotocol.h"

namespace mirelo {

QString messagePanelText(const ExchangeOutcome& outcome)
{
    using Result = ExchangeOutcome::Result;
    switch (outcome.exchange) {
    case KitExchange::FirmwareQuery:
        return outcome.succeeded()
                   ? QStringLiteral(u"ﾌｧｰﾑｳｴｱ:") + KitProtocol::firmwareText(outcome.firmware)
                   : QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ読出し失敗");
    case KitExchange::ReadPattern:
        if (outcome.succeeded()) {
            return {};
        }
        return outcome.result == Result::WrongTerminator
                   ? QStringLiteral(u"ﾃﾞｰﾀ読出し失敗(ﾀｰﾐﾈｰｼｮﾝなし)")
                   : QStringLiteral(u"ﾃﾞｰﾀ読出し失敗");
    case KitExchange::WritePattern:
    case KitExchange::RestoreDefault:
        break;
    }
    if (outcome.succeeded()) {
        return {};
    }
    return outcome.result == Result::WrongAcknowledgement
               ? QStringLiteral(u"ﾃﾞｰﾀ書込み失敗(ﾀｰﾐﾈｰｼｮﾝなし)")
               : QStringLiteral(u"ﾃﾞｰﾀ書込み失敗");
}

} // namespace mirelo
