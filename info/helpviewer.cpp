/*
 * Shows one HTML help file in its own window and passes web links on to the opener. showContents
 * checks the file, then either loads it at the contents anchor or puts a plain notice in the
 * browser. It has to give HelpBrowser the help file before it sets a source, because doSetSource
 * compares a local target with that file and drops a mismatch. m_notice records which of the two
 * is on screen, and the contents button and the next showContents depend on it.
 */
#include "helpviewer.h"

#include "fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirelo {

namespace {

// The part after # is ignored, so mirelo.hlp#contents and mirelo.hlp count as one document.
bool sameDocument(const QUrl& a, const QUrl& b)
{
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(false);
    return button;
}

} // namespace

HelpBrowser::HelpBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("HelpBrowser"));
    // With external links off and link opening on, a clicked web link arrives in doSetSource, and
    // so at m_opener, instead of going straight to the desktop's handler.
    setOpenExternalLinks(false);
    setOpenLinks(true);
}

void HelpBrowser::doSetSource(const QUrl& name, QTextDocument::ResourceType type)
{
    if (name.isEmpty()) {
        return;
    }
    // Resolved against the help file, "#contents" becomes the file's own address plus that
    // fragment, which passes the test below.
    const QUrl target = name.isRelative() ? m_helpFile.resolved(name) : name;
    if (target.isLocalFile()) {
        // Only the help file itself is shown here: a link to another local file is not a page
        // of the help, and showing arbitrary files is not this window's business.
        if (!m_helpFile.isEmpty() && sameDocument(target, m_helpFile)) {
            QTextBrowser::doSetSource(target, type);
        }
        return;
    }
    // The base class is not called here, so the page shown and its history stay as they are.
    openWebPage(target.toString(), m_opener);
}

HelpViewer::HelpViewer(QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(tr("Mirelo ヘルプ"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/mirelo.png")));
    resize(760, 620);

    contentsButton = toolButton(this, "contentsButton", tr("目次(&C)"));
    backButton = toolButton(this, "backButton", tr("戻る(&B)"));
    forwardButton = toolButton(this, "forwardButton", tr("進む(&F)"));
    auto* closeButton = toolButton(this, "closeButton", tr("閉じる"));

    m_browser = new HelpBrowser(this);
    m_browser->setAccessibleName(tr("ヘルプの本文"));
    m_browser->setFont(proportionalFont(10));
    // Both start disabled because there is no history yet; the browser's availability signals,
    // connected below, switch them from then on.
    backButton->setEnabled(false);
    forwardButton->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contentsButton);
    buttons->addWidget(backButton);
    buttons->addWidget(forwardButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);

    connect(contentsButton, &QToolButton::clicked, this, [this] {
        if (!m_notice) {
            m_browser->scrollToAnchor(contentsAnchor());
        }
    });
    connect(backButton, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forwardButton, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, backButton, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forwardButton, &QWidget::setEnabled);
}

QString HelpViewer::contentsAnchor()
{
    return QStringLiteral("contents");
}

void HelpViewer::showContents(const QString& helpFile)
{
    const QFileInfo info(helpFile);
    QFile file(helpFile);
    if (!info.exists()) {
        showNotice(helpFile, tr("ヘルプファイルが見つかりません。"));
    } else if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        // A folder of that name exists but is not a file, so it ends here too. Opening the file
        // only tests that it can be read; the browser loads it by itself later.
        showNotice(helpFile, tr("ヘルプファイルを読み込めません。"));
    } else if (file.size() == 0) {
        showNotice(helpFile, tr("ヘルプファイルが空です。"));
    } else {
        file.close();
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        // setPlainText leaves source() at the last address, so a matching source means a loaded
        // page only while no notice covers it.
        const bool loaded = !m_notice && sameDocument(m_browser->source(), url);
        m_notice = false;
        m_browser->setHelpFile(url);
        if (loaded) {
            // Already open: back to the contents page, keeping the history.
            m_browser->scrollToAnchor(contentsAnchor());
        } else {
            m_browser->clearHistory();
            // Taken before setSource, after which the two would match in either case.
            const bool sameName = sameDocument(m_browser->source(), url);
            url.setFragment(contentsAnchor());
            m_browser->setSource(url, QTextDocument::HtmlResource);
            if (sameName) {
                // The window showed a notice for this very name: setSource alone would only
                // scroll the notice, since the name did not change.
                m_browser->reload();
            }
        }
    }
    // A notice has no contents anchor to jump to.
    contentsButton->setEnabled(!m_notice);
    show();
    raise();
    activateWindow();
}

void HelpViewer::showNotice(const QString& helpFile, const QString& reason)
{
    m_notice = true;
    // With no help file set, doSetSource refuses every local target while the notice is up.
    m_browser->setHelpFile(QUrl());
    m_browser->clearHistory();
    // Plain text: the file name comes from the file system, not from us.
    m_browser->setPlainText(
        tr("%1\n\n%2\n\nヘルプファイル %3 は、プログラムと同じ"
           "フォルダーに置かれている必要があります。プログラムを"
           "インストールし直すと元に戻ります。")
            .arg(reason, QDir::toNativeSeparators(helpFile), QFileInfo(helpFile).fileName()));
}

} // namespace mirelo
