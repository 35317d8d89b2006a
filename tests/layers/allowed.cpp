// Compiles: a core library including what it links, and Qt Core.
#include "gridmodel.h"

#include <QString>
