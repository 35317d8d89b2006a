#include "modalwatcher.h"

#include "messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

namespace mirelo::test {

ModalWatcher::ModalWatcher()
{
    m_timer.setInterval(5);
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
    m_timer.start();
}

ModalWatcher::~ModalWatcher() = default;

void ModalWatcher::onNext(Handler handler)
{
    m_handlers.push_back(std::move(handler));
}

void ModalWatcher::answerMessageBox(QMessageBox::StandardButton button)
{
    onNext([this, button](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) {
            // QFAIL marks the test as failed but leaves only this lambda.
            QFAIL(qPrintable(QStringLiteral("expected a message box, got %1")
                                 .arg(QString::fromLatin1(widget->metaObject()->className()))));
            return;
        }
        const QVariant asPassed = box->property(messageTextProperty);
        // Recorded before the click, which closes the box.
        seen.append({box->windowTitle(), asPassed.isValid() ? asPassed.toString() : box->text(),
                     box->icon(), box->standardButtons()});
        if (QAbstractButton* b = box->button(button)) {
            b->click();
        } else {
            box->reject();
        }
    });
}

void ModalWatcher::answerQuestion(const QString& buttonText, SeenQuestion* seen)
{
    onNext([buttonText, seen](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box) {
            widget->close();
            QFAIL(qPrintable(QStringLiteral("expected a question, got a %1")
                                 .arg(QString::fromLatin1(widget->metaObject()->className()))));
            return;
        }
        SeenQuestion record{box->windowTitle(), box->property(messageTextProperty).toString(),
                            box->icon(), {}};
        QAbstractButton* press = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            record.buttons << b->text();
            if (b->text() == buttonText) {
                press = b;
            }
        }
        if (seen) {
            *seen = record;
        }
        if (press) {
            press->click();
        } else {
            box->reject();
        }
    });
}

bool ModalWatcher::waitUntilDone(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_handlers.empty(); }, timeoutMs);
}

void ModalWatcher::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || m_handlers.empty() || !modal->isVisible()) {
        // Nothing is marked as handled here, so a later tick can still take the widget.
        return;
    }
    // A QPointer turns null when its widget is deleted, so a new dialog at the same address is not
    // mistaken for a handled one.
    for (const auto& done : std::as_const(m_handled)) {
        if (done == modal) {
            return;
        }
    }
    m_handled.append(modal);
    Handler handler = std::move(m_handlers.front());
    // Removed before it runs, so pending() no longer counts it.
    m_handlers.pop_front();
    handler(modal);
}

} // namespace mirelo::test
