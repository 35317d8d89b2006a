#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QIODevice;
class QJsonObject;

namespace mirelo::cli {

// Where mirelo-cli's words go. Results on standard output, failures on standard error with the
// program's name first; with --json each result and each failure is also one JSON object a line
// on standard output. A progress bar is drawn on standard error only when that is a terminal and
// --quiet is not given, so a script that reads the streams sees nothing but results.
class Output : public QObject
{
    Q_OBJECT
public:
    Output(QIODevice& out, QIODevice& err, bool errIsTerminal, bool quiet, bool json);
    ~Output() override;

    bool json() const { return m_json; }

    // What the command was asked to print (a table, a listing, the .eep text): always written.
    void data(const QByteArray& bytes);
    // One result that went well: its object with --json, else the text, unless --quiet.
    void result(const QString& text, const QJsonObject& object);
    // One result that went wrong: the text on standard error, and the object with --json.
    void failure(const QString& text, const QJsonObject& object);
    // Something the user should know that does not stop the run: on standard error, unless
    // --quiet.
    void warning(const QString& text);

    // A word for the user at a terminal (what a long run is waiting for): on standard error
    // when that is a terminal, and not with --quiet.
    void note(const QString& text);

    // One bar entry per exchange that runs; `fraction` 0 to 1. Redrawn at most 30 times a second.
    void setProgress(int entry, const QString& label, double fraction);
    void endProgress();

    // False when standard output did not take everything written to it; then the system's
    // reason for the first write it refused.
    bool outputWritten() const { return !m_outFailed; }
    QString outputError() const { return m_outError; }

private:
    void write(QIODevice& device, const QByteArray& bytes);
    void clearProgressLine();
    void scheduleDraw();
    void drawProgress();

    struct Entry
    {
        QString label;
        double fraction = 0;
    };

    QIODevice& m_out;
    QIODevice& m_err;
    bool m_showProgress = false;
    bool m_quiet = false;
    bool m_json = false;
    bool m_outFailed = false;
    QString m_outError;
    bool m_progressShown = false;
    QList<Entry> m_entries;
    QTimer m_redraw;
    QElapsedTimer m_lastDraw;
};

// Whether standard error is a terminal that a progress bar can be drawn on.
bool standardErrorIsTerminal();

} // namespace mirelo::cli
