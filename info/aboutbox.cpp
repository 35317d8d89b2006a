#include "aboutbox.h"

#include "controlsize.h"
#include "fixedsizelabel.h"
#include "fonts.h"
#include "icons.h"
#include "twips.h"
#include "versioninfo.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace mirelo {

namespace {

// The box as it was drawn, in twips. The sizes are the least each part gets; the texts' lines
// decide the heights, and a larger font widens the box where a button's text needs it.
constexpr int clientWidth = 6900;
constexpr int margin = 240;
constexpr int iconSide = 480;
constexpr int textGap = 330; // between the icon and the texts
constexpr int titleHeight = 420;
constexpr int versionTop = 720;
constexpr int versionHeight = 270;
constexpr int descriptionTop = 1080;
constexpr int descriptionHeight = 1860;
constexpr int separatorTop = 3045;
constexpr int disclaimerTop = 3180;
constexpr int disclaimerHeight = 450;
constexpr int buttonsTop = 3780;
constexpr QSize supportSize(3300, 375);
constexpr QSize okSize(1260, 375);

QLabel* textLabel(QWidget* parent, const char* name)
{
    // Each is given its size for its lines (applySizes).
    auto* label = new FixedSizeLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QFrame* line(QWidget* parent, const char* name, const QColor& colour)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, colour);
    frame->setPalette(p);
    frame->setFixedHeight(1);
    return frame;
}

// The height a label's lines need at a width, or its drawn height when that is more.
int linesHeight(const QLabel* label, int width, int drawnTwips)
{
    const int needed =
        label->text().isEmpty()
            ? 0
            : label->fontMetrics()
                      .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, label->text())
                      .height() +
                  2;
    return std::max(twips(drawnTwips), needed);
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

    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setFixedSize(twips(iconSide), twips(iconSide));
    m_iconLabel->setPixmap(icon.pixmap(m_iconLabel->size()));
    m_iconLabel->setAccessibleName(tr("プログラムのアイコン"));

    m_titleLabel = textLabel(this, "titleLabel");
    m_titleLabel->setFont(proportionalFont(14, true));
    m_versionLabel = textLabel(this, "versionLabel");
    m_descriptionLabel = textLabel(this, "descriptionLabel");

    // One pixel apart, whatever the twips make of it.
    separatorDark = line(this, "separatorDark", QColor(128, 128, 128));
    separatorLight = line(this, "separatorLight", QColor(255, 255, 255));

    m_disclaimerLabel = textLabel(this, "disclaimerLabel");
    // The address is there to be copied as well as read.
    m_disclaimerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_supportButton = new QPushButton(tr("サポートホームページへジャンプ"), this);
    m_supportButton->setObjectName(QStringLiteral("supportButton"));
    m_supportButton->setAutoDefault(false);
    connect(m_supportButton, &QPushButton::clicked, this, &AboutBox::openSupportPage);

    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    // Enter presses it (default button); Esc rejects the dialog, which closes it the same way.
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    // Its own texts, from the version information. Start-up writes "Version " over the version
    // label of the box it fills; a box made later keeps "ﾊﾞｰｼﾞｮﾝ ".
    setWindowTitle(tr("%1のﾊﾞｰｼﾞｮﾝ情報").arg(info.title));
    m_versionLabel->setText(tr("ﾊﾞｰｼﾞｮﾝ %1").arg(versionNumberText(info)));
    m_titleLabel->setText(info.title);
    m_descriptionLabel->setText(info.description);
    m_disclaimerLabel->setText(info.comments);
    setSupportAddress(m_supportAddress);

    // Icon and texts side by side above the separator, the comment and the buttons below it.
    auto* top = new QGridLayout;
    top->setSpacing(0);
    top->setColumnMinimumWidth(1, twips(textGap));
    top->addWidget(m_iconLabel, 0, 0, 3, 1, Qt::AlignTop);
    top->addWidget(m_titleLabel, 0, 2);
    top->addWidget(m_versionLabel, 1, 2);
    top->addWidget(m_descriptionLabel, 2, 2);
    m_texts = top;

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_supportButton);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(twips(margin), twips(margin), twips(margin), twips(margin));
    whole->setSpacing(0);
    whole->addLayout(top);
    m_separatorGap = new QSpacerItem(0, 0);
    whole->addSpacerItem(m_separatorGap);
    whole->addWidget(separatorDark);
    whole->addWidget(separatorLight);
    m_disclaimerGap = new QSpacerItem(0, 0);
    whole->addSpacerItem(m_disclaimerGap);
    whole->addWidget(m_disclaimerLabel);
    m_buttonsGap = new QSpacerItem(0, 0);
    whole->addSpacerItem(m_buttonsGap);
    whole->addLayout(buttons);
    // As large as it was drawn, larger only when a text needs it (applySizes, as it shows).
    whole->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_okButton, m_supportButton);
    m_okButton->setFocus();
}

void AboutBox::applySizes()
{
    fixToDesign(m_supportButton, supportSize, textNeed(m_supportButton));
    fixToDesign(m_okButton, okSize, textNeed(m_okButton));
    // As wide as it was drawn, or as the two buttons side by side need.
    const int inner = std::max(twips(clientWidth - 2 * margin),
                               m_supportButton->width() + m_okButton->width() + twips(margin));
    const int textWidth = inner - twips(iconSide) - twips(textGap);

    const int titleTall = linesHeight(m_titleLabel, textWidth, titleHeight);
    m_titleLabel->setFixedSize(textWidth, titleTall);
    const int versionTall = linesHeight(m_versionLabel, textWidth, versionHeight);
    m_versionLabel->setFixedSize(textWidth, versionTall);
    // The gaps as drawn, between the tops of the texts.
    m_texts->setRowMinimumHeight(0, std::max(titleTall, twips(versionTop - margin)));
    m_texts->setRowMinimumHeight(1, std::max(versionTall, twips(descriptionTop - versionTop)));
    m_descriptionLabel->setFixedSize(textWidth,
                                   linesHeight(m_descriptionLabel, textWidth, descriptionHeight));
    separatorDark->setFixedWidth(inner);
    separatorLight->setFixedWidth(inner);
    m_separatorGap->changeSize(0, twips(separatorTop - descriptionTop - descriptionHeight));
    m_disclaimerGap->changeSize(0, twips(disclaimerTop - separatorTop) - 2);
    m_disclaimerLabel->setFixedSize(inner, linesHeight(m_disclaimerLabel, inner, disclaimerHeight));
    m_buttonsGap->changeSize(0, twips(buttonsTop - disclaimerTop - disclaimerHeight));
    layout()->invalidate();
}

AboutBox::~AboutBox() = default;

QString AboutBox::versionText() const
{
    return m_versionLabel->text();
}

void AboutBox::setVersionText(const QString& text)
{
    m_versionLabel->setText(text);
}

void AboutBox::setTitleText(const QString& text)
{
    m_titleLabel->setText(text);
}

void AboutBox::setDescription(const QString& text)
{
    m_descriptionLabel->setText(text);
}

void AboutBox::setComments(const QString& text)
{
    m_disclaimerLabel->setText(text);
}

void AboutBox::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        applySizes();
    }
    QDialog::setVisible(visible);
}

void AboutBox::setSupportAddress(const QString& address)
{
    m_supportAddress = address;
    m_supportButton->setToolTip(address);
    m_supportButton->setAccessibleDescription(address);
}

void AboutBox::openSupportPage()
{
    openWebPage(m_supportAddress, m_opener);
}

} // namespace mirelo
