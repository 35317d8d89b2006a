// Must not compile: a library of Qt Core alone reaching for Qt Gui.
#include <QtGui/QColor>
