// Every Qt Widgets header starts by including this one. A library without windows has this
// folder in front of Qt's on its include path, so a widget include there stops here.
#error "This library has no windows: a Qt Widgets header belongs in the folder's widgets library (see docs/architecture.md)."
