#pragma once

#include "weblink.h"

#include <QDialog>

class QFrame;
class QGridLayout;
class QSpacerItem;
class QLabel;
class QPushButton;

namespace mirelo {

struct VersionInfo;

// The About box. A new box fills its caption and labels from the version information, the
// version label with the "ﾊﾞｰｼﾞｮﾝ " prefix. Closing it destroys it.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(const VersionInfo& info, QWidget* owner = nullptr);
    ~AboutBox() override;

    // The page that "サポートホームページへジャンプ" opens (the configured support home page unless
    // a test says otherwise) and the way it is handed to the browser.
    void setSupportAddress(const QString& address);
    QString supportAddress() const { return m_supportAddress; }
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

    // "サポートホームページへジャンプ": only an http or https address is ever handed on, and a
    // browser that does not come up is not reported; the box stays open either way.
    void openSupportPage();

    // The texts the box shows: the version ("ﾊﾞｰｼﾞｮﾝ 1.1.1" or "Version 1.1.1"), the program's
    // title, its description, and the comment with the support page.
    QString versionText() const;
    void setVersionText(const QString& text);
    void setTitleText(const QString& text);
    void setDescription(const QString& text);
    void setComments(const QString& text);

    // Sized as it comes up, for the texts it has then: start-up makes and fills its box long
    // before it shows, if it ever does, and the labels may have been given other texts since.
    void setVisible(bool visible) override;

private:
    // Every text its lines at the box's width, every button its drawn size or its text's.
    void applySizes();

    QLabel* m_iconLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QFrame* separatorDark = nullptr;  // grey
    QFrame* separatorLight = nullptr; // white, one pixel lower: together an etched separator
    QLabel* m_disclaimerLabel = nullptr;
    QPushButton* m_supportButton = nullptr;
    QPushButton* m_okButton = nullptr;

    QGridLayout* m_texts = nullptr;
    QSpacerItem* m_separatorGap = nullptr;
    QSpacerItem* m_disclaimerGap = nullptr;
    QSpacerItem* m_buttonsGap = nullptr;
    QString m_supportAddress;
    UrlOpener m_opener = systemUrlOpener();
};

} // namespace mirelo
