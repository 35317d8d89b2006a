#include "messages.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QCoreApplication>

namespace mirelo {

QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton,
                                           const QString& details)
{
    // The texts break their lines with a lone carriage return, which a label does not show as a
    // break: the box shows line feeds, and keeps the text as written in a property.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, title, shown, buttons, owner);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
    }
    if (!details.isEmpty()) {
        box.setDetailedText(details);
    }
    box.setProperty(messageTextProperty, text);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton askQuestion(QWidget* owner, QMessageBox::Icon icon,
                                        const QString& title, const QString& text,
                                        const QList<QPair<QMessageBox::StandardButton, QString>>& buttons,
                                        QMessageBox::StandardButton defaultButton,
                                        QMessageBox::StandardButton escapeButton)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, title, shown, QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    // One role for all, so that the buttons stand in the order the question gives them rather
    // than in the platform's order of roles.
    QList<QPair<QPushButton*, QMessageBox::StandardButton>> made;
    for (const auto& [button, buttonText] : buttons) {
        auto* pushButton = box.addButton(buttonText, QMessageBox::ActionRole);
        pushButton->setObjectName(QStringLiteral("questionButton%1").arg(int(button)));
        made.append({pushButton, button});
        if (button == defaultButton) {
            box.setDefaultButton(pushButton);
        }
        if (button == escapeButton) {
            box.setEscapeButton(pushButton);
        }
    }
    box.setProperty(messageTextProperty, text);
    box.exec();
    for (const auto& [pushButton, button] : made) {
        if (box.clickedButton() == pushButton) {
            return button;
        }
    }
    return escapeButton;
}

QString informationTitle()
{
    return QCoreApplication::translate("mirelo::Messages", "ｲﾝﾌｫﾒｰｼｮﾝ");
}

void showInfoMessage(QWidget* owner, const QString& text)
{
    showMessageBox(owner, QMessageBox::Information, informationTitle(), text);
}

} // namespace mirelo
