// Every Qt Gui header (and so every Qt Widgets header) starts by including this one. A library
// that links Qt Core alone has this folder in front of Qt's on its include path, so an include
// of Qt Gui or Qt Widgets there stops here.
#error "This library links Qt Core alone: a Qt Gui or Qt Widgets header does not belong here (see docs/architecture.md)."
