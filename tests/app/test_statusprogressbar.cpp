/*
 * Paints a StatusProgressBar into an image and checks it pixel by pixel: the frame, the length of
 * the fill, the place of the percentage and the empty look after a reset. Each test builds its own
 * Bar, whose picture() sets the value and the text's visibility before grabbing the widget. Text
 * is found by comparing two pictures of the same value, one with it and one without, so the fill
 * cancels out. The last test paints nothing and asks the accessibility interface instead.
 */
#include "statusprogressbar.h"
#include "testmain.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

using namespace mirelo;

namespace {

// The alpha byte is ff because pixels read from a Format_RGB32 image come back opaque, so these
// compare directly.
constexpr QRgb base = 0xffffffff;
constexpr QRgb highlight = 0xff3080c0;
constexpr QRgb window = 0xffc0c0c0;

// A bar of the status bar's size with colours that tell its parts apart.
struct Bar
{
    StatusProgressBar bar;
    Bar()
    {
        QPalette colours = bar.palette();
        colours.setColor(QPalette::Base, QColor::fromRgb(base));
        colours.setColor(QPalette::Highlight, QColor::fromRgb(highlight));
        colours.setColor(QPalette::Window, QColor::fromRgb(window));
        colours.setColor(QPalette::Text, Qt::black);
        colours.setColor(QPalette::HighlightedText, Qt::white);
        bar.setPalette(colours);
        bar.setFixedSize(180, 14);
        bar.setRange(0, 256);
    }
    // Value and text visibility stay set on the bar after the call.
    QImage picture(int value, bool text)
    {
        bar.setValue(value);
        bar.setTextVisible(text);
        return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Where the text is: the pixels it changes, whatever its colour there.
QByteArray textMask(Bar& f, int value)
{
    // One character per pixel, row by row: equal masks mean the same glyph pixels in the same
    // places, whatever the fill behind them.
    const QImage plain = f.picture(value, false);
    const QImage shown = f.picture(value, true);
    QByteArray mask;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            mask += shown.pixel(x, y) != plain.pixel(x, y) ? '#' : '.';
        }
    }
    return mask;
}

// The columns where the text changes the picture: [first, last], or (-1, -1).
std::pair<int, int> textColumns(const QImage& withText, const QImage& without)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < withText.width(); ++x) {
        for (int y = 0; y < withText.height(); ++y) {
            if (withText.pixel(x, y) != without.pixel(x, y)) {
                // Columns are walked left to right, so the first hit stays and the last keeps
                // moving.
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

class TestStatusProgressBar : public QObject
{
    Q_OBJECT
private slots:
    void fillsItsShareAndTheRestIsBase_data();
    void fillsItsShareAndTheRestIsBase();
    void showsThePercentageInTheMiddle();
    void aResetBarShowsNothingDone();
    void aScreenReaderReadsAProgressBar();
};

void TestStatusProgressBar::fillsItsShareAndTheRestIsBase_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("nothing done") << 0 << false;
    QTest::newRow("one byte of 256: less than a pixel") << 1 << false;
    QTest::newRow("a quarter") << 64 << false;
    QTest::newRow("all but one byte") << 255 << false;
    QTest::newRow("all") << 256 << false;
    QTest::newRow("a quarter, right to left") << 64 << true;
}

void TestStatusProgressBar::fillsItsShareAndTheRestIsBase()
{
    QFETCH(int, value);
    QFETCH(bool, rightToLeft);
    Bar f;
    f.bar.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    const QImage picture = f.picture(value, false);
    const int inside = picture.width() - 2;
    // Rounded down to whole columns: of 178 inside, 64 gives 44, 1 gives 0 and 255 gives 177,
    // which leaves one column of base.
    const int done = inside * value / 256;
    const int middle = picture.height() / 2;
    // The frame all round, a line darker than the window.
    const QRgb outline = QColor::fromRgb(window).darker(140).rgb();
    QCOMPARE(picture.pixel(0, middle), outline);
    QCOMPARE(picture.pixel(picture.width() - 1, middle), outline);
    QCOMPARE(picture.pixel(picture.width() / 2, 0), outline);
    QCOMPARE(picture.pixel(picture.width() / 2, picture.height() - 1), outline);
    for (int column = 0; column < inside; ++column) {
        // Columns count from the side where the fill starts: column 0 is x = 1, or x = 178 from
        // right to left.
        const int x = rightToLeft ? picture.width() - 2 - column : 1 + column;
        const QRgb shown = picture.pixel(x, middle);
        if (column < done) {
            QVERIFY2(shown != base, qPrintable(QStringLiteral("column %1 is not done").arg(x)));
        } else {
            QVERIFY2(shown == base, qPrintable(QStringLiteral("column %1 is done").arg(x)));
        }
    }
    // The exact colour is checked only halfway along the fill, at x = 22 or 157 for a quarter;
    // elsewhere it need only differ from base.
    if (done > 2) {
        QCOMPARE(picture.pixel(rightToLeft ? picture.width() - 1 - done / 2 : done / 2, middle),
                 highlight);
    }
}

void TestStatusProgressBar::showsThePercentageInTheMiddle()
{
    Bar f;
    const QImage plain = f.picture(120, false);
    const QImage shown = f.picture(120, true); // 46%
    const auto [first, last] = textColumns(shown, plain);
    // -1 would mean that no text was drawn.
    QVERIFY(first > 0);
    // Centred, and narrow beside the bar: three glyphs.
    QVERIFY2(qAbs((first + last) / 2 - shown.width() / 2) <= 3,
             qPrintable(QStringLiteral("%1 to %2").arg(first).arg(last)));
    QVERIFY(last - first < shown.width() / 3);
    // Another percentage, other glyphs; the same one over a longer fill, the same glyphs.
    const QByteArray at46 = textMask(f, 120);
    // 119 and 120 are both 46% when rounded down, but fill 82 and 83 columns.
    QCOMPARE(textMask(f, 119), at46);
    QVERIFY(textMask(f, 123) != at46); // 48%
    QVERIFY(textMask(f, 256).contains('#'));
    QVERIFY(textMask(f, 0).contains('#'));

    // A larger font is laid out anew: the glyphs and the room between them grow together.
    QFont font = f.bar.font();
    // QFontInfo gives the real pixel size, where QFont::pixelSize() is -1 for a font set in
    // points.
    font.setPixelSize(QFontInfo(font).pixelSize() + 10);
    f.bar.setFont(font);
    // The earlier plain picture still serves: it has the same value and no text, so the font does
    // not matter to it.
    const auto [largerFirst, largerLast] = textColumns(f.picture(120, true), plain);
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("46%"));
    // Both end columns count, hence the + 1; the advance includes blank room beside the glyphs,
    // hence the 4 pixels of slack.
    QVERIFY2(largerLast - largerFirst + 1 >= width - 4,
             qPrintable(QStringLiteral("%1 to %2, %3 wide").arg(largerFirst).arg(largerLast).arg(width)));
}

void TestStatusProgressBar::aResetBarShowsNothingDone()
{
    Bar f;
    f.picture(200, true);
    // reset() puts the value below the minimum, unlike a value of 0, which still shows a
    // percentage. The grab is made directly because picture() would set a value again.
    f.bar.reset();
    f.bar.setTextVisible(true);
    const QImage picture = f.bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int x = 1; x < picture.width() - 1; ++x) {
        for (int y = 1; y < picture.height() - 1; ++y) {
            QCOMPARE(picture.pixel(x, y), base);
        }
    }
}

// The bar is still a progress bar to the accessibility tree, with its value, as the style's was.
void TestStatusProgressBar::aScreenReaderReadsAProgressBar()
{
    Bar f;
    f.bar.setValue(64);
    // Qt owns the returned interface, so the test does not delete it.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&f.bar);
    QVERIFY(node);
    QCOMPARE(node->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface* value = node->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 64);
    QCOMPARE(value->maximumValue().toInt(), 256);
}

MIRELO_TEST_MAIN(TestStatusProgressBar)
#include "test_statusprogressbar.moc"
