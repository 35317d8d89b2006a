/*
 * Places a fixed-size dialog's widgets at absolute positions in twips, without layout managers,
 * then fills its labels from the version information. Widgets come first and texts last, since the
 * texts are written straight into them. The support address is kept in the dialog and used only
 * when its button is clicked.
 */
#include "info/frmabout.h"

#include "shell/fonts.h"
#include "shell/icons.h"
#include "shell/twips.h"
#include "shell/versioninfo.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace mirelo {

namespace {

// In twips. The text column ends at 1050 + 5610 = 6660, leaving the 240 margin inside 6900; the
// button row ends at 3780 + 375 = 4155, leaving 240 inside 4395.
constexpr int clientWidth = 6900;
constexpr int clientHeight = 4395;
constexpr int textLeft = 1050;
constexpr int textWidth = 5610;
constexpr int margin = 240;

// Plain text, so markup characters in the version information show as typed. It wraps inside a
// fixed rectangle, and lines that do not fit are cut off.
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

// topPixel is already in pixels, unlike the other measures, so that the caller can place two lines
// exactly one pixel apart.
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

frmAbout::frmAbout(const VersionInfo& info, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_supportAddress(supportHomePage())
{
    ensureIconResources();
    setObjectName(QStringLiteral("frmAbout"));
    // Closing deletes the dialog, so it has to be created with new, and a pointer kept past
    // closing should be guarded, as by QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(proportionalFont(9));
    const QIcon icon(QStringLiteral(":/icons/mirelo.png"));
    setWindowIcon(icon);

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setGeometry(twipsRect(margin, margin, 480, 480));
    picIcon->setPixmap(icon.pixmap(picIcon->size()));
    picIcon->setAccessibleName(QStringLiteral("プログラムのアイコン"));

    lblTitle = textLabel(this, "lblTitle", twipsRect(textLeft, margin, textWidth, 420));
    lblTitle->setFont(proportionalFont(14, true));
    lblVersion = textLabel(this, "lblVersion", twipsRect(textLeft, 720, textWidth, 270));
    lblDescription = textLabel(this, "lblDescription", twipsRect(textLeft, 1080, textWidth, 1860));

    // One pixel apart, whatever the twips make of it.
    Line1 = line(this, "Line1", QColor(128, 128, 128), twips(3045));
    Line2 = line(this, "Line2", QColor(255, 255, 255), twips(3045) + 1);

    lblDisclaimer =
        textLabel(this, "lblDisclaimer", twipsRect(margin, 3180, clientWidth - 2 * margin, 450));
    // The address is there to be copied as well as read.
    lblDisclaimer->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Command1 = new QPushButton(QStringLiteral("サポートホームページへジャンプ"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipsRect(margin, 3780, 3300, 375));
    // Otherwise this button would become the default while it has focus, and Enter would open the
    // page instead of pressing OK.
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmAbout::Command1_Click);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(clientWidth - margin - 1260, 3780, 1260, 375));
    // Enter presses it (default button); Esc rejects the dialog, which closes it the same way.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(twips(clientWidth), twips(clientHeight));

    // Load step.
    setWindowTitle(info.title + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    lblVersion->setText(QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + versionNumberText(info));
    lblTitle->setText(info.title);
    lblDescription->setText(info.description);
    lblDisclaimer->setText(info.comments);
    // The address is already stored; this call puts it on the button, which had to exist first.
    setSupportAddress(m_supportAddress);

    // OK was created second, so without this Tab would reach the support button first.
    setTabOrder(cmdOK, Command1);
    cmdOK->setFocus();
}

frmAbout::~frmAbout() = default;

void frmAbout::setSupportAddress(const QString& address)
{
    m_supportAddress = address;
    Command1->setToolTip(address);
    Command1->setAccessibleDescription(address);
}

void frmAbout::Command1_Click()
{
    openWebPage(m_supportAddress, m_opener);
}

} // namespace mirelo
