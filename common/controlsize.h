#pragma once

#include <QSize>
#include <QString>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace mirelo {

// The windows were drawn at one font and one resolution, with every size in twips. Those sizes
// are the least a control gets: where its text needs more at the font in use (a larger font, a
// high-resolution screen, a longer translation), the control grows to what the text needs and
// the layout around it makes room. Nothing shrinks a text to make it fit.
//
// What a control needs for its text, without a style's own minimums (Fusion makes every push
// button at least 80 pixels wide, whatever its text):
QSize textNeed(const QAbstractButton* button); // a push, radio or check button
QSize pictureNeed(const QToolButton* button);  // a picture above its caption
QSize choiceNeed(const QComboBox* list);       // the widest entry and the drop-down arrow
QSize entryNeed(const QLineEdit* box, const QString& widest); // `widest` typed in whole
// A single line: its width, and the height of its ink (the font's line is taller than any of
// its glyphs, and the legend's rows are drawn closer than a line apart). A label that wraps
// needs its height for its width instead.
QSize labelNeed(const QLabel* label);

// Each side the larger of the two.
QSize atLeast(QSize design, QSize need);

// Gives a control its drawn size (in twips), or what its text needs when that is more, as a
// fixed size; the layout places it.
void fixToDesign(QWidget* control, QSize designTwips, QSize need);

} // namespace mirelo
