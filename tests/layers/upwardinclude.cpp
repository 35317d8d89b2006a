// Must not compile: the grid's core reaching up to the main window.
#include "mainwindow.h"
