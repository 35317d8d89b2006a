/*
 * Gives QCoreApplication the organisation and application names, from which Qt derives settings
 * and data paths.
 */
#include "programnames.h"

#include <QCoreApplication>

namespace mirelo {

void setProgramNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Mirelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Mirelo"));
}

} // namespace mirelo
