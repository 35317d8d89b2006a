/*
 * Pins down how leadingNumber() reads a double from the front of a text and how roundHalfEven()
 * settles ties. Reading stops at the first character that cannot continue the number, and a text
 * with no number in front gives 0 rather than an error. The tables feed literal texts and values
 * to the two functions; separate tests cover the default locale and numbers beyond the range of a
 * double.
 */
#include "utilities.h"
#include "testmain.h"

#include <QLocale>

#include <cmath>
#include <limits>

using namespace mirelo;

class TestLeadingNumber : public QObject
{
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void ignoresTheLocale();
    void hugeNumbersAreInfinite();
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
};

void TestLeadingNumber::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters only") << "abc" << 0.0;
    QTest::newRow("lone plus") << "+" << 0.0;
    QTest::newRow("lone minus") << "-" << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("leading zero") << "05" << 5.0;
    QTest::newRow("two digits") << "45" << 45.0;
    // Blanks, tabs and line feeds are skipped before and between digits, while a carriage return
    // ends the number.
    QTest::newRow("blank between digits") << "1 2" << 12.0;
    QTest::newRow("tab inside digits") << "1\t2" << 12.0;
    QTest::newRow("line feed inside digits") << "1\n2" << 12.0;
    QTest::newRow("carriage return stops") << "1\r2" << 1.0;
    QTest::newRow("leading blanks") << "   7" << 7.0;
    QTest::newRow("ideographic space stops") << QStringLiteral("　7") << 0.0;
    // After &H the digits count in base 16: 1 * 16 + 15 = 31.
    QTest::newRow("hex upper") << "&H1F" << 31.0;
    QTest::newRow("hex lower") << "&h1f" << 31.0;
    QTest::newRow("hex stops at non-digit") << "&H1G" << 1.0;
    QTest::newRow("hex without digits") << "&H" << 0.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    // 8 is no octal digit, so only 17 is read: 1 * 8 + 7 = 15.
    QTest::newRow("octal lower stops at 8") << "&o178" << 15.0;
    QTest::newRow("ampersand alone") << "&" << 0.0;
    QTest::newRow("decimal then letter") << "3.5x" << 3.5;
    QTest::newRow("exponent") << "1E1" << 10.0;
    QTest::newRow("exponent lower") << "1e1" << 10.0;
    // An exponent mark without digits after it is dropped, and the number before it still counts.
    QTest::newRow("exponent without digits") << "1e" << 1.0;
    QTest::newRow("exponent sign without digits") << "1e+" << 1.0;
    // D marks an exponent just as E does: 1 * 10^2 = 100.
    QTest::newRow("D exponent") << "1d2" << 100.0;
    QTest::newRow("negative exponent") << "25E-1" << 2.5;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("trailing point") << "7." << 7.0;
    QTest::newRow("signed") << "-12" << -12.0;
    QTest::newRow("plus signed") << "+2" << 2.0;
    QTest::newRow("sign then blank") << "- 5" << -5.0;
    // Only one sign is taken; the second stops the reading before any digit.
    QTest::newRow("double sign") << "+-5" << 0.0;
    QTest::newRow("comma is no decimal point") << "3,5" << 3.0;
    // QChar::isDigit() accepts these characters, so a reader built on it would give 12.
    QTest::newRow("full-width digits are no digits") << QStringLiteral("１２") << 0.0;
    QTest::newRow("tiny underflows to zero") << "1e-999" << 0.0;
}

void TestLeadingNumber::reads()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a small relative difference, but against an expected 0 only an exact
    // 0 passes.
    QCOMPARE(leadingNumber(text), expected);
}

void TestLeadingNumber::ignoresTheLocale()
{
    const QLocale saved;
    // German writes the decimal point as a comma, so a reader that followed the default locale
    // would not read "2.5" as 2.5.
    QLocale::setDefault(QLocale(QLocale::German));
    const double value = leadingNumber(u"2.5");
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // German set for the later tests.
    QLocale::setDefault(saved);
    QCOMPARE(value, 2.5);
}

void TestLeadingNumber::hugeNumbersAreInfinite()
{
    QCOMPARE(leadingNumber(u"1e999"), std::numeric_limits<double>::infinity());
    QCOMPARE(leadingNumber(u"-1e999"), -std::numeric_limits<double>::infinity());
    // 400 nines are close to 1e400, past the largest double of about 1.8e308, so plain digits
    // overflow as an exponent does.
    QCOMPARE(leadingNumber(QString(400, QLatin1Char('9'))),
             std::numeric_limits<double>::infinity());
}

void TestLeadingNumber::roundsHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // A tie goes to the even neighbour: 1.5 and 2.5 both give 2, where rounding halves up would
    // make the latter 3.
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("2.6") << 2.6 << 3.0;
    QTest::newRow("31.5") << 31.5 << 32.0;
}

void TestLeadingNumber::roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(roundHalfEven(value), expected);
}

MIRELO_TEST_MAIN_CORE(TestLeadingNumber)
#include "test_leadingnumber.moc"
