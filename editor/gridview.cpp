/*
 * A table view with a fixed object name and accessible name.
 */
#include "editor/gridview.h"

namespace mirelo {

GridView::GridView(QWidget* parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("MSFlexGrid1"));
    setAccessibleName(QStringLiteral("点滅パターン"));
}

} // namespace mirelo
