#include "common/messages.h"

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

QString informationTitle()
{
    return QCoreApplication::translate("mirelo::Messages", "ｲﾝﾌｫﾒｰｼｮﾝ");
}

void showInfoMessage(QWidget* owner, int kind, const QString& text)
{
    Q_UNUSED(kind);
    showMessageBox(owner, QMessageBox::Information, informationTitle(), text);
}

} // namespace mirelo
