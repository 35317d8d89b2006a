/*
 * Tests the help window against the project's real help files, both directly and through the main
 * window's help action. Most tests load a file with showContents and then read the result back
 * from the viewer's text browser: its source URL, title, plain text and scroll position. The
 * checks on chapters and links share one walk over the loaded document, which gathers anchor names
 * and link targets. The tests that need a help file in a folder of their own copy it into a
 * temporary directory, so the source files are only read.
 */
#include "infocommands.h"
#include "mainwindow.h"
#include "busygate.h"
#include "helpviewer.h"
#include "testmain.h"
#include "windowparts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <memory>

using mirelo::test::parts;
using namespace mirelo;

namespace {

QString helpSource()
{
    return QStringLiteral(MIRELO_HELP_SOURCE);
}

// Every anchor name the document defines, and every link that it holds.
void collectAnchors(const QTextDocument& doc, QSet<QString>& names, QStringList& links)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // An anchor with no text of its own ends up on the block that follows it.
        for (const QString& name : block.charFormat().anchorNames()) {
            names.insert(name);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames()) {
                names.insert(name);
            }
            // A fragment that only carries a name can count as an anchor too, so the test for a
            // non-empty href keeps pure jump targets out of the links.
            if (format.isAnchor() && !format.anchorHref().isEmpty()) {
                links.append(format.anchorHref());
            }
        }
    }
}

bool copyHelpInto(const QString& folder)
{
    // QFile::copy refuses to overwrite an existing file, so an earlier one has to go first. The
    // result of the removal is ignored because having nothing to remove is fine; only the copy
    // decides success.
    QFile::remove(folder + QStringLiteral("/mirelo.hlp"));
    return QFile::copy(helpSource(), folder + QStringLiteral("/mirelo.hlp"));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot once for each
// row that its namesake ending in _data adds. As the class is declared in a .cpp file, the
// generated .moc file has to be included at the end.
class TestHelpViewer : public QObject
{
    Q_OBJECT
private slots:
    void builtCopyBesideTheProgram_data();
    void builtCopyBesideTheProgram();
    void opensAtContentsPage();
    void theEnglishHelpHasEveryChapterOfTheJapanese();
    void everyLinkLeadsSomewhere();
    void followsChaptersAndComesBack();
    void linksOutsideTheHelp();
    void missingFileShowsNotice_data();
    void missingFileShowsNotice();
    void menuOpensTheFileBesideTheProgram();
};

void TestHelpViewer::builtCopyBesideTheProgram_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("source");
    QTest::newRow("Japanese") << QStringLiteral(MIRELO_HELP_BUILT) << helpSource();
    QTest::newRow("English") << QStringLiteral(MIRELO_HELP_BUILT_EN)
                             << QStringLiteral(MIRELO_HELP_SOURCE_EN);
}

// Compares the files byte for byte: neither is opened in text mode, so even a difference in line
// endings fails.
void TestHelpViewer::builtCopyBesideTheProgram()
{
    QFETCH(QString, built);
    QFETCH(QString, source);
    QFile builtFile(built);
    QFile sourceFile(source);
    QVERIFY2(builtFile.open(QIODevice::ReadOnly), qPrintable(built));
    QVERIFY(sourceFile.open(QIODevice::ReadOnly));
    QCOMPARE(builtFile.readAll(), sourceFile.readAll());
}

// The English help is the Japanese one's translation: the same chapters and sections under the
// same anchors, the same links between them, and no Japanese but the language's own name.
void TestHelpViewer::theEnglishHelpHasEveryChapterOfTheJapanese()
{
    // QVERIFY leaves its function with a bare return, so this lambda must return void and hands
    // its results back through references. They are copies, since the document goes away with the
    // local viewer.
    const auto read = [](const QString& file, QSet<QString>& names, QSet<QString>& links,
                         QString& text) {
        HelpViewer viewer;
        viewer.showContents(file);
        QVERIFY(!viewer.showsNotice());
        QStringList all;
        collectAnchors(*viewer.browser()->document(), names, all);
        links = QSet<QString>(all.begin(), all.end());
        text = viewer.browser()->toPlainText();
    };
    QSet<QString> japaneseNames, japaneseLinks, englishNames, englishLinks;
    QString japaneseText, englishText;
    read(helpSource(), japaneseNames, japaneseLinks, japaneseText);
    read(QStringLiteral(MIRELO_HELP_SOURCE_EN), englishNames, englishLinks, englishText);
    // Lists what the first set has and the second lacks: {a, b, c} against {b} gives "a, c".
    // Sorting keeps the failure message the same from run to run, because QSet has no fixed order.
    const auto missing = [](const QSet<QString>& from, const QSet<QString>& in) {
        QStringList names = (from - in).values();
        names.sort();
        return names.join(QStringLiteral(", "));
    };
    QVERIFY2(japaneseNames == englishNames,
             qPrintable(QStringLiteral("info/mirelo_en.hlp lacks the sections %1 of "
                                       "info/mirelo.hlp (translate them), and has %2 it has not")
                            .arg(missing(japaneseNames, englishNames),
                                 missing(englishNames, japaneseNames))));
    QVERIFY2(japaneseLinks == englishLinks,
             qPrintable(QStringLiteral("links only in mirelo.hlp: %1; only in mirelo_en.hlp: %2")
                            .arg(missing(japaneseLinks, englishLinks),
                                 missing(englishLinks, japaneseLinks))));
    QVERIFY(englishText.contains(QStringLiteral("Contents")));
    QVERIFY(englishText.contains(QStringLiteral("Troubleshooting")));
    // Covers kana with CJK punctuation, the Han ideographs, and the full-width and half-width
    // forms. The plus sign takes a whole run as one match, so the exception below holds only where
    // the language's name stands alone; with one more such character attached, the run is
    // reported.
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]+"));
    QStringList left;
    for (auto it = japanese.globalMatch(englishText); it.hasNext();) {
        const QString found = it.next().captured();
        if (found != QStringLiteral("日本語")) {
            left << found;
        }
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));

    HelpViewer viewer;
    viewer.showContents(QStringLiteral(MIRELO_HELP_SOURCE_EN));
    QCOMPARE(viewer.browser()->documentTitle(), QStringLiteral("Mirelo Help"));
    QCOMPARE(viewer.browser()->source().fragment(), HelpViewer::contentsAnchor());
}

void TestHelpViewer::opensAtContentsPage()
{
    HelpViewer viewer;
    viewer.showContents(helpSource());
    QVERIFY(viewer.isVisible());
    QVERIFY(!viewer.showsNotice());
    // The anchor is held without its "#", which is why it can be compared both with a URL fragment
    // and with the names collected from the document.
    QCOMPARE(viewer.browser()->source().fragment(), HelpViewer::contentsAnchor());
    QCOMPARE(viewer.browser()->documentTitle(), QStringLiteral("Mirelo ヘルプ"));
    const QString text = viewer.browser()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("目次")));
    QVERIFY(text.contains(QStringLiteral("困ったときは")));

    QSet<QString> names;
    QStringList links;
    collectAnchors(*viewer.browser()->document(), names, links);
    QVERIFY(names.contains(HelpViewer::contentsAnchor()));
}

void TestHelpViewer::everyLinkLeadsSomewhere()
{
    HelpViewer viewer;
    viewer.showContents(helpSource());
    QSet<QString> names;
    QStringList links;
    collectAnchors(*viewer.browser()->document(), names, links);
    // Guards the loop below, which would pass without checking anything if no links were found.
    QVERIFY2(links.size() >= 20, "contents, chapter links and the way back");
    QSet<QString> targets;
    for (const QString& link : std::as_const(links)) {
        // Each link must stay inside the document. Dropping the first character turns "#linux"
        // into "linux", the form in which anchor names are collected.
        QVERIFY2(link.startsWith(QLatin1Char('#')), qPrintable(link));
        QVERIFY2(names.contains(link.mid(1)), qPrintable(QStringLiteral("no anchor for ") + link));
        targets.insert(link.mid(1));
    }
    // Every chapter can be reached.
    for (const char* chapter :
         {"overview", "window", "grid", "modes", "tools", "kit", "files", "port", "trouble",
          "notfound", "refused", "linux", "windows", "about", "keys", "classroom"}) {
        // The opposite direction to the loop above: that one proves each link has an anchor, this
        // one that each listed chapter has a link to it.
        QVERIFY2(targets.contains(QString::fromLatin1(chapter)), chapter);
    }
}

void TestHelpViewer::followsChaptersAndComesBack()
{
    HelpViewer viewer;
    // Kept small so that the text is taller than the view. Without room to scroll, the position
    // could not move past its starting value as checked below.
    viewer.resize(600, 400);
    viewer.showContents(helpSource());
    QVERIFY(!viewer.backButton->isEnabled());
    const int top = viewer.browser()->verticalScrollBar()->value();

    // Resolving a bare fragment keeps the file part of the current URL, so only "#contents"
    // changes to "#linux".
    viewer.browser()->setSource(
        viewer.browser()->source().resolved(QUrl(QStringLiteral("#linux"))));
    QCOMPARE(viewer.browser()->source().fragment(), QStringLiteral("linux"));
    QVERIFY(viewer.browser()->verticalScrollBar()->value() > top);
    QVERIFY(viewer.backButton->isEnabled());

    viewer.backButton->click();
    QCOMPARE(viewer.browser()->source().fragment(), HelpViewer::contentsAnchor());
    QVERIFY(viewer.forwardButton->isEnabled());

    // Asking for the help again, while it is open, goes back to the contents page.
    viewer.browser()->setSource(viewer.browser()->source().resolved(QUrl(QStringLiteral("#keys"))));
    QVERIFY(viewer.browser()->verticalScrollBar()->value() > top);
    viewer.showContents(helpSource());
    QCOMPARE(viewer.browser()->verticalScrollBar()->value(), top);
}

void TestHelpViewer::linksOutsideTheHelp()
{
    HelpViewer viewer;
    viewer.showContents(helpSource());
    QList<QUrl> opened;
    // The recorder takes the place of the real opener, so the test can count the addresses passed
    // on without starting a web browser.
    viewer.browser()->setUrlOpener([&opened](const QUrl& url) { opened.append(url); });
    const QString before = viewer.browser()->toPlainText();
    const QUrl helpUrl = viewer.browser()->source();

    viewer.browser()->setSource(QUrl(QStringLiteral("https://example.org/kit")));
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/kit"))});

    for (const char* refused :
         {"file:///etc/passwd", "mailto:a@example.org", "javascript:x()", "ftp://example.org/"}) {
        viewer.browser()->setSource(QUrl(QString::fromLatin1(refused)));
    }
    // Still only the https address from before: none of the four other schemes reached the opener,
    // and the page on show has not changed either.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(viewer.browser()->source(), helpUrl);
    QCOMPARE(viewer.browser()->toPlainText(), before);
}

void TestHelpViewer::missingFileShowsNotice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no such file") << "missing";
    QTest::newRow("a folder of that name") << "folder";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("unreadable file") << "unreadable";
}

void TestHelpViewer::missingFileShowsNotice()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("mirelo.hlp"));
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(name));
    } else if (kind != QLatin1String("missing")) {
        // For the "empty" row, opening for writing creates the file and nothing is written, so it
        // stays at zero bytes and is closed when it goes out of scope.
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("unreadable")) {
            file.write("<html><body>x</body></html>");
            file.close();
            QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
            // An account that may read any file ignores the missing read permission, so the case
            // cannot be set up there and the row is skipped.
            if (file.open(QIODevice::ReadOnly)) {
                QSKIP("running with rights that read any file (root)");
            }
        }
    }

    HelpViewer viewer;
    viewer.showContents(name);
    QVERIFY(viewer.isVisible());
    QVERIFY(viewer.showsNotice());
    const QString text = viewer.browser()->toPlainText();
    QVERIFY2(text.contains(QDir::toNativeSeparators(name)), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("mirelo.hlp")));
    QVERIFY(!viewer.contentsButton->isEnabled());

    // Once the file is in its place, the same request shows it.
    if (kind == QLatin1String("folder")) {
        // The copy helper clears the name with QFile::remove, which does not delete a folder, so
        // the folder has to be removed here first.
        QVERIFY(QDir().rmdir(name));
    }
    // Gives the unreadable file its read permission back. In the rows where nothing has that name
    // now, the call fails and its result is not used.
    QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(copyHelpInto(dir.path()));
    // The same viewer is asked again, which shows that an earlier failure is not remembered.
    viewer.showContents(name);
    QVERIFY(!viewer.showsNotice());
    QCOMPARE(viewer.browser()->documentTitle(), QStringLiteral("Mirelo ヘルプ"));
    QVERIFY(viewer.contentsButton->isEnabled());
}

void TestHelpViewer::menuOpensTheFileBesideTheProgram()
{
    QTemporaryDir dir;
    QVERIFY(copyHelpInto(dir.path()));

    // The order of declaration matters: locals are destroyed in reverse, so the commands go before
    // the main window they refer to, and the window before its gate. The About pointer stays null,
    // as this test never opens that box.
    BusyGate gate;
    MainWindow main(gate);
    QPointer<AboutBox> about;
    InfoCommands commands(main, dir.path() + QDir::separator(), about);
    main.show();

    QCOMPARE(commands.helpFileName(), dir.filePath(QStringLiteral("mirelo.hlp")));
    parts(main).helpAction->trigger();
    HelpViewer* viewer = commands.helpViewer();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY2(!viewer->isModal(), "the help stays open beside the main window");
    QCOMPARE(viewer->parentWidget(), &main);
    QCOMPARE(viewer->browser()->source(),
             QUrl::fromLocalFile(dir.filePath(QStringLiteral("mirelo.hlp")))
                 .resolved(QUrl(QStringLiteral("#contents"))));

    // A second request reuses the one window; Esc closes it like its close button.
    viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    // The key goes to the text browser inside the window, so this also proves that Esc takes
    // effect from the child widget.
    QTest::keyClick(viewer->browser(), Qt::Key_Escape);
    QVERIFY(!viewer->isVisible());
    parts(main).helpAction->trigger();
    // The same pointer as before: closing only hid the window, unlike a window that is deleted on
    // close.
    QCOMPARE(commands.helpViewer(), viewer);
    QVERIFY(viewer->isVisible());
}

MIRELO_TEST_MAIN(TestHelpViewer)
#include "test_helpviewer.moc"
