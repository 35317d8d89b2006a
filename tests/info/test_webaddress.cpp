/*
 * Checks which address texts webPageUrl() turns into a URL to open and which it refuses by
 * returning an empty optional. Each row pairs an input with the text of the expected URL, and one
 * test function handles both outcomes. Accepted rows are http or https addresses with a host.
 */
#include "webaddress.h"
#include "testmain.h"

class TestWebAddress : public QObject
{
    Q_OBJECT
private slots:
    void guard_data();
    void guard();
};

void TestWebAddress::guard_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened"); // empty: refused

    QTest::newRow("https page") << "https://www.example.org/mirelo/"
                                << "https://www.example.org/mirelo/";
    QTest::newRow("http page with port, query and fragment")
        << "http://kit.example.net:8080/p?id=3#top"
        << "http://kit.example.net:8080/p?id=3#top";
    // Scheme and host come back in lower case, so the expected text differs from the input.
    QTest::newRow("scheme in capitals") << "HTTPS://Example.org/"
                                        << "https://example.org/";
    // Blanks and line ends are dropped at both ends, while a blank inside the host, further down,
    // refuses the address.
    QTest::newRow("blanks around the address") << "  https://example.org/x \n"
                                               << "https://example.org/x";

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("local file") << "file:///etc/passwd"
                                << "";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "";
    QTest::newRow("mail") << "mailto:someone@example.org"
                          << "";
    QTest::newRow("ftp") << "ftp://example.org/pub/"
                         << "";
    // A missing scheme is not filled in with http.
    QTest::newRow("no scheme") << "www.example.org/mirelo/"
                               << "";
    QTest::newRow("scheme without host") << "https://"
                                         << "";
    // The third slash starts the path, so the host is empty although the scheme is accepted.
    QTest::newRow("http with empty host and a path") << "http:///etc/passwd"
                                                     << "";
    QTest::newRow("blank inside") << "https://exa mple.org/"
                                  << "";
    QTest::newRow("absolute path") << "/usr/bin/xterm"
                                   << "";
    // In URL syntax the text before the first colon is the scheme, so the drive letter must not
    // pass as one.
    QTest::newRow("windows program") << "C:\\Windows\\System32\\calc.exe"
                                     << "";
    QTest::newRow("network share") << "\\\\server\\share\\setup.exe"
                                   << "";
    QTest::newRow("program name with arguments") << "xterm -e sh"
                                                 << "";
    QTest::newRow("custom handler") << "ms-settings:display"
                                    << "";
}

void TestWebAddress::guard()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);
    const std::optional<QUrl> url = mirelo::webPageUrl(address);
    if (opened.isEmpty()) {
        // The URL is put in the failure message only if there is one, since an empty optional must
        // not be dereferenced.
        QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
    } else {
        // Ends the test function on failure, so the next line does not dereference an empty
        // optional.
        QVERIFY(url);
        QCOMPARE(url->toString(), opened);
    }
}

MIRELO_TEST_MAIN_CORE(TestWebAddress)
#include "test_webaddress.moc"
