#include "patterncommands.h"

#include "exitstatus.h"
#include "filetexts.h"
#include "output.h"
#include "pattern.h"

#include <QJsonArray>
#include <QJsonObject>

namespace mirelo::cli {

namespace {

QJsonObject fileObject(const QString& name, bool ok)
{
    return {{QStringLiteral("file"), name}, {QStringLiteral("ok"), ok}};
}

} // namespace

std::optional<PatternBytes> readPatternOrReport(const PatternFileName& file, bool lenient,
                                                Output& out)
{
    const PatternFileRead read = file.formatByContent ? readPatternFileByContent(file.name)
                                                      : readPatternFile(file.name, file.format);
    if (!read.ok()) {
        const QString text = readFailureText(file.name, read.format, read);
        QJsonObject object = fileObject(file.name, false);
        object.insert(QStringLiteral("error"), text);
        out.failure(text, object);
        return std::nullopt;
    }
    if (read.damaged()) {
        if (!lenient) {
            const QString text = damagedFileText(file.name, read.content.eepDamage);
            QJsonObject object = fileObject(file.name, false);
            object.insert(QStringLiteral("error"), text);
            out.failure(text, object);
            return std::nullopt;
        }
        out.warning(damageWarningText(file.name, read.content.eepDamage));
    }
    return read.pattern;
}

QByteArray patternTableText(const PatternBytes& pattern)
{
    // The widths below have to match this heading: 4 for the step, then 6 for mode and 5 for time
    // per LED, 4 + 4 * 11 = 48 characters a line.
    QByteArray text = "      LED1       LED2       LED3       LED4\n"
                      "step  mode time  mode time  mode time  mode time\n";
    for (int step = 0; step < patternStepCount; ++step) {
        text += QByteArray::number(step + 1).rightJustified(4, ' ');
        for (int led = 0; led < 4; ++led) {
            // One byte holds both the mode and the time of one LED in one step.
            const quint8 b = pattern[static_cast<std::size_t>(patternIndex(step, led))];
            text += QByteArray::number(patternMode(b)).rightJustified(6, ' ');
            text += QByteArray::number(patternTime(b)).rightJustified(5, ' ');
        }
        text += '\n';
    }
    return text;
}

int showPattern(const PatternFileName& file, bool lenient, Output& out)
{
    const std::optional<PatternBytes> pattern = readPatternOrReport(file, lenient, out);
    if (!pattern) {
        return exitFileFailed;
    }
    if (!out.json()) {
        out.data(patternTableText(*pattern));
        return exitSuccess;
    }
    // The rows of the .csv form: mode and time of LED1 to LED4 for each step.
    QJsonArray steps;
    for (int step = 0; step < patternStepCount; ++step) {
        QJsonArray row;
        for (int led = 0; led < 4; ++led) {
            const quint8 b = (*pattern)[static_cast<std::size_t>(patternIndex(step, led))];
            row.append(patternMode(b));
            row.append(patternTime(b));
        }
        steps.append(row);
    }
    QJsonObject object = fileObject(file.name, true);
    object.insert(QStringLiteral("steps"), steps);
    out.result({}, object);
    return exitSuccess;
}

int convertPattern(const PatternFileName& in, const PatternFileName& to, bool lenient, Output& out)
{
    const std::optional<PatternBytes> pattern = readPatternOrReport(in, lenient, out);
    if (!pattern) {
        return exitFileFailed;
    }
    QJsonObject object{{QStringLiteral("input"), in.name}, {QStringLiteral("output"), to.name}};
    const FileSaveResult saved = savePatternFile(to.name, to.format, *pattern);
    if (!saved.ok()) {
        const QString text = saveFailureText(to.name, saved);
        object.insert(QStringLiteral("ok"), false);
        object.insert(QStringLiteral("error"), text);
        out.failure(text, object);
        return exitFileFailed;
    }
    object.insert(QStringLiteral("ok"), true);
    out.result(QStringLiteral("%1: written from %2").arg(to.name, in.name), object);
    return exitSuccess;
}

} // namespace mirelo::cli
