#pragma once

#include <QMessageBox>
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

// The title of the information box, "ｲﾝﾌｫﾒｰｼｮﾝ".
QString informationTitle();

// The information box "ｲﾝﾌｫﾒｰｼｮﾝ" with an OK button; kinds 0 and 1 look the same.
void showInfoMessage(QWidget* owner, int kind, const QString& text);

} // namespace mirelo
