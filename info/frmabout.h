#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mirelo {

struct VersionInfo;

// The About box. Creating it is its load step: the caption and the labels are filled from the
// version information, the version label with the "ﾊﾞｰｼﾞｮﾝ " prefix.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(const VersionInfo& info, QWidget* owner = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdOK = nullptr;
};

} // namespace mirelo
