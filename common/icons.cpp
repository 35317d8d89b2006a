#include "common/icons.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function in the global namespace, so it is called from out here.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace mirelo {

void ensureIconResources()
{
    initIconResources();
}

} // namespace mirelo
