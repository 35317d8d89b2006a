#pragma once

#include <QObject>

class QSocketNotifier;

namespace mirelo::cli {

// Ctrl+C (SIGINT, and SIGTERM) as a signal on the event loop, for a command that runs until the
// user ends it. The first one is told by interrupted(); the system's default action comes back
// with it, so a second one ends the program at once. One at a time in a program.
class Interruption : public QObject
{
    Q_OBJECT
public:
    explicit Interruption(QObject* parent = nullptr);
    ~Interruption() override;

    bool isValid() const { return m_valid; }

signals:
    void interrupted();

private:
    void take();

    QSocketNotifier* m_notifier = nullptr;
    bool m_valid = false;
};

} // namespace mirelo::cli
