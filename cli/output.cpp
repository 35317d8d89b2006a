#include "output.h"

#include <QFileDevice>
#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace mirelo::cli {

namespace {

constexpr int barWidth = 24;
constexpr int redrawIntervalMs = 33;

// Callers pass 0 to 1 (setProgress() clamps each entry), so neither cell count goes negative.
// Cells are rounded but the percentage is cut off: 0.985 fills lround(23.64) = 24 cells and reads
// 98%.
QByteArray bar(double fraction)
{
    const int filled = static_cast<int>(std::lround(fraction * barWidth));
    return '[' + QByteArray(filled, '#') + QByteArray(barWidth - filled, '.') + ']' +
           QByteArray::number(static_cast<int>(fraction * 100)).rightJustified(4, ' ') + '%';
}

} // namespace

bool standardErrorIsTerminal()
{
#ifdef Q_OS_WIN
    // _isatty() answers a terminal with some nonzero value, not necessarily 1.
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) == 1;
#endif
}

Output::Output(QIODevice& out, QIODevice& err, bool errIsTerminal, bool quiet, bool json)
    : m_out(out)
    , m_err(err)
    , m_showProgress(errIsTerminal && !quiet)
    , m_quiet(quiet)
    , m_json(json)
{
    m_redraw.setSingleShot(true);
    connect(&m_redraw, &QTimer::timeout, this, &Output::drawProgress);
}

Output::~Output()
{
    // May still write to m_err, so both devices have to outlive this object.
    endProgress();
}

void Output::write(QIODevice& device, const QByteArray& bytes)
{
    clearProgressLine();
    if (device.write(bytes) != bytes.size() && &device == &m_out && !m_outFailed) {
        m_outFailed = true;
        m_outError = device.errorString();
    }
    // A result is out as it happens, also into a pipe, where the system's stream would keep it
    // until the end of the run (a watch runs until Ctrl+C).
    if (auto* file = qobject_cast<QFileDevice*>(&device); file && !file->flush() && &device == &m_out) {
        m_outFailed = true;
    }
}

void Output::data(const QByteArray& bytes)
{
    write(m_out, bytes);
}

void Output::result(const QString& text, const QJsonObject& object)
{
    if (m_json) {
        // The compact form has no line breaks, which keeps one object to one line.
        write(m_out, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    } else if (!m_quiet) {
        write(m_out, text.toUtf8() + '\n');
    }
}

void Output::failure(const QString& text, const QJsonObject& object)
{
    write(m_err, "mirelo-cli: " + text.toUtf8() + '\n');
    if (m_json) {
        write(m_out, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    }
}

void Output::note(const QString& text)
{
    if (m_showProgress) {
        write(m_err, "mirelo-cli: " + text.toUtf8() + '\n');
    }
}

void Output::warning(const QString& text)
{
    if (!m_quiet) {
        write(m_err, "mirelo-cli: warning: " + text.toUtf8() + '\n');
    }
}

void Output::setProgress(int entry, const QString& label, double fraction)
{
    if (!m_showProgress || entry < 0) {
        return;
    }
    // Entries may report in any order: if entry 2 comes first, the list grows to three, and 0 and
    // 1 count as fraction 0 until they report.
    if (entry >= m_entries.size()) {
        m_entries.resize(entry + 1);
    }
    m_entries[entry] = {label, std::clamp(fraction, 0.0, 1.0)};
    scheduleDraw();
}

// At once when the bar has not been drawn for a while, else once the while is over: the bar
// shows from the start of an exchange, and a fast kit costs no more than 30 lines a second.
void Output::scheduleDraw()
{
    // The pending drawing will show the latest fractions; restarting the timer on each report
    // would keep putting it off.
    if (m_redraw.isActive()) {
        return;
    }
    // Before the first drawing the clock is invalid and counts as a full interval, so that drawing
    // is immediate. A report 10 ms after a drawing waits 33 - 10 = 23 ms.
    const qint64 since = m_lastDraw.isValid() ? m_lastDraw.elapsed() : redrawIntervalMs;
    if (since >= redrawIntervalMs) {
        drawProgress();
    } else {
        m_redraw.start(static_cast<int>(redrawIntervalMs - since));
    }
}

void Output::endProgress()
{
    m_redraw.stop();
    clearProgressLine();
    m_entries.clear();
}

void Output::clearProgressLine()
{
    if (m_progressShown) {
        m_progressShown = false;
        m_err.write("\r\x1b[K");
        // Drawn again after whatever is written now.
        if (!m_entries.isEmpty() && !m_redraw.isActive()) {
            m_redraw.start(redrawIntervalMs);
        }
    }
}

void Output::drawProgress()
{
    // clearProgressLine() can start the timer just before endProgress() empties the list; the
    // timeout then ends here.
    if (m_entries.isEmpty()) {
        return;
    }
    QByteArray line = "\r";
    if (m_entries.size() == 1) {
        // Kept to one line of a narrow terminal, where a wrapped line could not be redrawn.
        constexpr qsizetype longestLabel = 40;
        QString label = m_entries.front().label;
        if (label.size() > longestLabel) {
            // The end of the label is kept: 50 characters become "..." and the last 37.
            label = QStringLiteral("...") + label.right(longestLabel - 3);
        }
        line += label.toUtf8() + "  " + bar(m_entries.front().fraction);
    } else {
        // Each port weighs the same: fractions 1, 1, 0.5 and 0 average 0.625, shown as 62% with 2
        // done.
        double sum = 0;
        int finished = 0;
        for (const Entry& entry : std::as_const(m_entries)) {
            sum += entry.fraction;
            finished += entry.fraction >= 1.0 ? 1 : 0;
        }
        line += bar(sum / m_entries.size()) + "  " + QByteArray::number(m_entries.size()) +
                " ports, " + QByteArray::number(finished) + " done";
    }
    // Erases what a longer previous line left to the right.
    line += "\x1b[K";
    m_err.write(line);
    m_progressShown = true;
    m_lastDraw.start();
}

} // namespace mirelo::cli
