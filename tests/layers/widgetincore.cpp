// Must not compile: a core library reaching for a widget.
#include <QtWidgets/QPushButton>
