#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>

class QWidget;

namespace mirelo {

// The property of a box from showMessageBox() that holds its text exactly as it was passed,
// carriage returns included (the box's own text() has them turned into line feeds).
inline constexpr char messageTextProperty[] = "mireloMessageText";

// A modal message box owned by `owner`. The text is shown as plain text (it may carry file names
// or bytes from the kit) and a carriage return in it breaks the line, as the texts are written.
QMessageBox::StandardButton
showMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
               const QString& details = QString());

// A modal question whose buttons carry texts of their own: standard buttons underneath, so
// that the keys behave as in every box. Returns the button pressed, `escapeButton` when the box
// was closed another way (Escape, its close button).
QMessageBox::StandardButton
askQuestion(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
            const QList<QPair<QMessageBox::StandardButton, QString>>& buttons,
            QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton);

// The title of the information box, "ｲﾝﾌｫﾒｰｼｮﾝ".
QString informationTitle();

// The information box "ｲﾝﾌｫﾒｰｼｮﾝ" with an OK button.
void showInfoMessage(QWidget* owner, const QString& text);

} // namespace mirelo
