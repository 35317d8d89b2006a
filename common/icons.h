#pragma once

class QIcon;
class QPalette;
class QString;

namespace mirelo {

// The pictures (":/icons/...") are compiled into the static ui library, whose resource
// registration is only linked in when something calls for it. Every window that shows one calls
// this first; calling it again does nothing.
void ensureIconResources();

// True when the palette is a dark one: light text on a dark window.
bool isDarkPalette(const QPalette& palette);

// A picture for a button, drawn for the palette it is shown with: as it is on a light palette;
// on a dark one with a light outline around it, so that its dark parts (a black chip) stand out
// from the dark button.
QIcon pictureForPalette(const QString& resource, const QPalette& palette);

} // namespace mirelo
