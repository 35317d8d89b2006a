#include "info/aboutbox.h"

#include "common/fonts.h"
#include "common/icons.h"
#include "common/twips.h"
#include "common/versioninfo.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace mirelo {

namespace {

constexpr int clientWidth = 6900;
constexpr int clientHeight = 4395;
constexpr int textLeft = 1050;
constexpr int textWidth = 5610;
constexpr int margin = 240;

QLabel* textLabel(QWidget* parent, const char* name, QRect place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

QFrame* line(QWidget* parent, const char* name, const QColor& colour, int topPixel)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, colour);
    frame->setPalette(p);
    frame->setGeometry(twips(margin), topPixel, twips(clientWidth - 2 * margin), 1);
    return frame;
}

} // namespace

AboutBox::AboutBox(const VersionInfo& info, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_supportAddress(supportHomePage())
{
    ensureIconResources();
    setObjectName(QStringLiteral("AboutBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(proportionalFont(9));
    const QIcon icon(QStringLiteral(":/icons/mirelo.png"));
    setWindowIcon(icon);

    iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setGeometry(twipsRect(margin, margin, 480, 480));
    iconLabel->setPixmap(icon.pixmap(iconLabel->size()));
    iconLabel->setAccessibleName(QStringLiteral("プログラムのアイコン"));

    titleLabel = textLabel(this, "titleLabel", twipsRect(textLeft, margin, textWidth, 420));
    titleLabel->setFont(proportionalFont(14, true));
    versionLabel = textLabel(this, "versionLabel", twipsRect(textLeft, 720, textWidth, 270));
    descriptionLabel =
        textLabel(this, "descriptionLabel", twipsRect(textLeft, 1080, textWidth, 1860));

    // One pixel apart, whatever the twips make of it.
    separatorDark = line(this, "separatorDark", QColor(128, 128, 128), twips(3045));
    separatorLight = line(this, "separatorLight", QColor(255, 255, 255), twips(3045) + 1);

    disclaimerLabel =
        textLabel(this, "disclaimerLabel", twipsRect(margin, 3180, clientWidth - 2 * margin, 450));
    // The address is there to be copied as well as read.
    disclaimerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    supportButton = new QPushButton(QStringLiteral("サポートホームページへジャンプ"), this);
    supportButton->setObjectName(QStringLiteral("supportButton"));
    supportButton->setGeometry(twipsRect(margin, 3780, 3300, 375));
    supportButton->setAutoDefault(false);
    connect(supportButton, &QPushButton::clicked, this, &AboutBox::openSupportPage);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(twipsRect(clientWidth - margin - 1260, 3780, 1260, 375));
    // Enter presses it (default button); Esc rejects the dialog, which closes it the same way.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(twips(clientWidth), twips(clientHeight));

    // Load step.
    setWindowTitle(info.title + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    versionLabel->setText(QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + versionNumberText(info));
    titleLabel->setText(info.title);
    descriptionLabel->setText(info.description);
    disclaimerLabel->setText(info.comments);
    setSupportAddress(m_supportAddress);

    setTabOrder(okButton, supportButton);
    okButton->setFocus();
}

AboutBox::~AboutBox() = default;

void AboutBox::setSupportAddress(const QString& address)
{
    m_supportAddress = address;
    supportButton->setToolTip(address);
    supportButton->setAccessibleDescription(address);
}

void AboutBox::openSupportPage()
{
    openWebPage(m_supportAddress, m_opener);
}

} // namespace mirelo
