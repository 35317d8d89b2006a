#pragma once

#include "weblink.h"

#include <QTextBrowser>
#include <QWidget>

class QToolButton;

namespace mirelo {

// The browser inside the help window. It moves only within the help file; a link to a web page
// goes to the user's browser (http and https only) and any other link is not followed.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    void setHelpFile(const QUrl& file) { m_helpFile = file; }
    void setUrlOpener(UrlOpener opener) { m_opener = std::move(opener); }

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    QUrl m_helpFile;
    UrlOpener m_opener = systemUrlOpener();
};

// The program's help window: shows the help file (an HTML document) with buttons for its
// contents page, back and forward. One window serves the whole run; it is owned by the main
// window and does not block it.
class HelpViewer : public QWidget
{
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* owner = nullptr);

    // Shows the window at the contents page of the file, or a plain notice in its place when
    // the file is missing, unreadable or empty.
    void showContents(const QString& helpFile);

    // The anchor of the contents page in the help file.
    static QString contentsAnchor();

    HelpBrowser* browser() const { return m_browser; }
    bool showsNotice() const { return m_notice; }

    QToolButton* contentsButton = nullptr;
    QToolButton* backButton = nullptr;
    QToolButton* forwardButton = nullptr;

private:
    void showNotice(const QString& helpFile, const QString& reason);

    HelpBrowser* m_browser = nullptr;
    bool m_notice = false;
};

} // namespace mirelo
