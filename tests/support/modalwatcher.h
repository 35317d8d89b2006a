#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

namespace mirelo::test {

struct SeenMessageBox
{
    QString title;
    QString text; // as the program passed it, carriage returns included
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// A box's title and text and the texts of its buttons, as answerQuestion() found them.
struct SeenQuestion
{
    QString title;
    QString text; // as the program passed it, carriage returns included
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Answers modal windows from inside a test. Handlers are queued; each time a modal widget that
// has not been handled yet becomes active, the first handler gets it. Runs in every event loop,
// nested ones included, so it answers boxes that a routine under test shows and waits for.
class ModalWatcher : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(QWidget*)>;

    ModalWatcher();
    ~ModalWatcher() override;

    void onNext(Handler handler);
    // Records the next message box and presses `button` on it.
    void answerMessageBox(QMessageBox::StandardButton button = QMessageBox::Ok);
    // Presses the next message box's button of that text (Escape when it has none), and
    // records the box in `seen` when one is given.
    void answerQuestion(const QString& buttonText, SeenQuestion* seen = nullptr);

    int pending() const { return static_cast<int>(m_handlers.size()); }
    // Waits (running the event loop) until every queued handler has run.
    bool waitUntilDone(int timeoutMs = 10000);

    QList<SeenMessageBox> seen;

private:
    void poll();

    std::deque<Handler> m_handlers;
    QList<QPointer<QWidget>> m_handled;
    QTimer m_timer;
};

} // namespace mirelo::test
