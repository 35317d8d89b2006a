#include "common/messages.h"

#include <QLabel>

namespace mirelo {

QMessageBox::StandardButton showMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton,
                                           const QString& details)
{
    QMessageBox box(icon, title, text, buttons, owner);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
    }
    if (!details.isEmpty()) {
        box.setDetailedText(details);
    }
    // The texts break their lines with a lone carriage return, which a label does not show as a
    // break: the label gets line feeds, and the box keeps the text as written in a property.
    box.setProperty(messageTextProperty, text);
    if (text.contains(QLatin1Char('\r'))) {
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            QString shown = text;
            shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            label->setText(shown);
        }
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void showInfoMessage(QWidget* owner, int kind, const QString& text)
{
    Q_UNUSED(kind);
    showMessageBox(owner, QMessageBox::Information, QStringLiteral("ｲﾝﾌｫﾒｰｼｮﾝ"), text);
}

} // namespace mirelo
