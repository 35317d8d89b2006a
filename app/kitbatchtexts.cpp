/*
 * Turns the batch writer's kit data into wording for the table rows, their tooltips and the saved
 * record. The texts build on one another: stateText puts reasonText behind a failed kit's state,
 * detailsText starts from reasonText and appends what the failure carries, and recordCsv uses
 * detailsText for its reason column. Nothing is kept between calls.
 */
#include "kitbatchtexts.h"

#include "kitprotocol.h"
#include "linefailuretexts.h"
#include "patterncompare.h"
#include "utilities.h"

#include <QStringList>

namespace mirelo {

namespace {

// A field as RFC 4180 quotes it. What came from outside (a device's name, a kit's firmware
// text) may begin with a character a spreadsheet takes for a formula; such a field is kept as
// text with a leading apostrophe, as spreadsheets themselves do.
QString csvField(QString text, bool fromOutside = false)
{
    // The apostrophe goes on before the quoting below, so it ends up inside the quotes: =A,1
    // becomes '=A,1 and then "'=A,1".
    if (fromOutside && !text.isEmpty() &&
        QStringLiteral("=+-@\t\r").contains(text.front())) {
        text.prepend(u'\'');
    }
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') ||
        text.contains(u'\r')) {
        // Inner quotes are doubled before the outer pair is added, or that pair would be doubled
        // too: a"b becomes "a""b".
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        text = u'"' + text + u'"';
    }
    return text;
}

} // namespace

QString KitBatchTexts::portText(const ProbeCandidate& candidate)
{
    return candidate.portNumber > 0 ? QStringLiteral("COM%1").arg(candidate.portNumber) : QString();
}

QString KitBatchTexts::stateText(const BatchKit& kit)
{
    using State = BatchKit::State;
    switch (kit.state) {
    case State::Waiting:
        return tr("待機");
    // Multiplying first keeps an integer division from dropping the fraction: 50 of 200 gives 5000
    // / 200 = 25, where 50 / 200 would be 0.
    case State::Writing:
        return tr("書込み中 %1%")
            .arg(kit.progress * 100 / KitProtocol::progressTotal(KitExchange::WritePattern));
    case State::Verifying:
        return tr("照合中");
    case State::Done:
        return tr("完了");
    case State::Failed:
        return tr("失敗：%1").arg(reasonText(kit.failure));
    }
    return {};
}

QString KitBatchTexts::reasonText(const KitWriteFailure& failure)
{
    using Kind = KitWriteFailure::Kind;
    using Result = ExchangeOutcome::Result;
    const Result result = failure.outcome.result;
    switch (failure.kind) {
    case Kind::None:
        return {};
    case Kind::Unplugged:
        return tr("外されました");
    case Kind::CannotOpen:
        return tr("ポートを開けません");
    case Kind::Write:
        if (result == Result::NoReply) {
            // The byte after those done, counted from one: with done at 0 the text names byte 1.
            return tr("応答がありません（%1 バイト目）").arg(failure.outcome.done + 1);
        }
        if (result == Result::WrongAcknowledgement) {
            return tr("応答が違います（%1 バイト目）").arg(failure.outcome.done + 1);
        }
        if (result == Result::Cancelled) {
            return tr("中止しました");
        }
        return tr("通信エラー");
    case Kind::ReadBack:
        if (result == Result::Cancelled) {
            return tr("中止しました");
        }
        return result == Result::LineError ? tr("通信エラー") : tr("照合の読出しに失敗しました");
    case Kind::Differs:
        return tr("照合で違いがありました");
    }
    return {};
}

QString KitBatchTexts::detailsText(const KitWriteFailure& failure)
{
    using Kind = KitWriteFailure::Kind;
    QString text = reasonText(failure);
    // A failed opening has its cause in failure.lineFailure, a broken exchange in
    // outcome.lineFailure. Both texts go into one arg call, so a "%1" in the system's words is not
    // taken for a place to fill.
    if (failure.kind == Kind::CannotOpen && failure.lineFailure.failed()) {
        text = tr("%1: %2").arg(text, lineFailureReason(failure.lineFailure));
    } else if (failure.outcome.result == ExchangeOutcome::Result::LineError &&
               (failure.kind == Kind::Write || failure.kind == Kind::ReadBack)) {
        text = tr("%1: %2").arg(text, lineFailureReason(failure.outcome.lineFailure));
    } else if (failure.kind == Kind::Differs) {
        // Where no difference is found, the short reason stands by itself.
        if (const auto difference = firstDifference(failure.written, failure.readBack)) {
            text = tr("%1: ステップ %2 の LED%3 が書き込んだ内容と違います（違うバイトは全部で %4 個）")
                       .arg(text)
                       .arg(difference->step)
                       .arg(difference->led)
                       .arg(difference->differingBytes);
        }
    }
    return text;
}

QByteArray KitBatchTexts::recordCsv(const QList<KitWriteAttempt>& attempts)
{
    QStringList lines{QStringList{tr("時刻"), tr("機器"), tr("COM"), tr("ファームウェア"), tr("結果"),
                                  tr("理由"), tr("秒")}
                          .join(u',')};
    for (const KitWriteAttempt& attempt : attempts) {
        lines << QStringList{
            csvField(attempt.endedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))),
            csvField(attempt.candidate.device, true),
            csvField(portText(attempt.candidate)),
            csvField(KitProtocol::firmwareText(attempt.firmware).trimmed(), true),
            csvField(attempt.ok ? tr("完了") : tr("失敗")),
            csvField(attempt.ok ? QString() : detailsText(attempt.failure), true),
            csvField(elapsedSecondsText(attempt.elapsedMs)),
        }.join(u',');
    }
    // The join puts CR LF between lines, so the last line needs its own; with no attempts the file
    // is the header line alone.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

} // namespace mirelo
