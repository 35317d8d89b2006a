#pragma once

#include "commandline.h"
#include "kitfinder.h"
#include "kitsession.h"

#include <QObject>

#include <memory>
#include <vector>

namespace mirelo::cli {

class Output;

// `info`, `read`, `write`, `verify` and `restore` on every port of the request at once: each
// port has its own session and walks through its exchanges by itself, so the whole takes about
// as long as the slowest kit. Each port ends with one result (or failure) line. With --port all
// the kits are found first (KitFinder), and then worked on the same way.
class KitCommands : public QObject
{
    Q_OBJECT
public:
    KitCommands(const Request& request, Output& out, QObject* parent = nullptr);
    ~KitCommands() override;

    // Reads the request's file (a failure ends the run with the file status at once, before any
    // kit is touched), then starts every port, or with --port all looks for the kits first (none
    // found ends the run with the kit status). finished() follows from the event loop.
    void start();

signals:
    // The exit status of the whole run.
    void finished(int status);

private:
    struct Job;
    enum class Stage
    {
        Firmware,
        Read,
        Write,
    };
    void kitsFound(const QList<ProbeFinding>& findings);
    void startPorts();
    void startStage(Job& job);
    void stageFinished(Job& job, const ExchangeOutcome& outcome);
    // The stage a failure is reported under: "info", "read", "write" or "verify".
    QString stageName(const Job& job) const;
    void portSucceeded(Job& job);
    void portFailed(Job& job, const QString& text, int status, const QString& stage);
    void jobOver();
    void showProgress(Job& job, int done);

    Request m_request;
    Output& m_out;
    PatternBytes m_expected{};
    std::vector<Stage> m_stages;
    std::unique_ptr<KitFinder> m_finder;
    std::vector<std::unique_ptr<Job>> m_jobs;
    int m_running = 0;
    int m_status = 0;
};

} // namespace mirelo::cli
