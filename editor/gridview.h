#pragma once

#include <QTableView>

namespace mirelo {

// The pattern grid on the main window (MSFlexGrid1).
class GridView : public QTableView
{
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
};

} // namespace mirelo
