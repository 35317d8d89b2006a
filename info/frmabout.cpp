#include "info/frmabout.h"

#include "shell/versioninfo.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mirelo {

frmAbout::frmAbout(const VersionInfo& info, QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(info.title + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(info.title, this);
    lblVersion = new QLabel(QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + versionNumberText(info), this);
    lblDescription = new QLabel(info.description, this);
    lblDisclaimer = new QLabel(info.comments, this);
    for (QLabel* label : {lblTitle, lblVersion, lblDescription, lblDisclaimer}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    Command1 = new QPushButton(QStringLiteral("サポートホームページへジャンプ"), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    layout->addWidget(Command1);
    layout->addWidget(cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace mirelo
