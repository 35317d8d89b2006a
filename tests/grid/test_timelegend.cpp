/*
 * Shows the time and mode legend in a window and checks its texts and the positions of its labels.
 * Each test builds its own TimeLegend and waits until it is exposed before it reads any geometry,
 * since the layout is settled only when the widget is shown. One test covers the table of times,
 * the other the note beside it and the captions below. Positions are mostly compared between
 * labels, and only the row height and the total height are held to drawn sizes.
 */
#include "fonts.h"
#include "twips.h"
#include "timelegend.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>

using mirelo::TimeLegend;

class TestTimeLegend : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so the substitutions are in place before any
    // legend picks its fonts.
    void initTestCase() { mirelo::installFontSubstitutions(); }
    void rowsListTimesAndDurations();
    void noteAndModeCaptions();
};

void TestTimeLegend::rowsListTimesAndDurations()
{
    TimeLegend legend;
    legend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&legend));
    QCOMPARE(legend.title(), QStringLiteral("Time/Modeについて　(およその時間)"));
    QVERIFY(legend.font().bold());
    QCOMPARE(legend.columnHeadings[0]->text(), QStringLiteral("mode 4,5"));
    QCOMPARE(legend.columnHeadings[1]->text(), QStringLiteral("mode 0,1,2,3"));
    QVERIFY(legend.columnHeadings[0]->x() < legend.columnHeadings[1]->x());

    // Time and approximate seconds per row; 0 is a row that skips values.
    const QList<QPair<int, QString>> rows = {
        {1, "1"},  {0, ""},     {11, "1.5"}, {0, ""},     {17, "2"}, {0, ""},     {20, "2.5"},
        {0, ""},   {22, "3"},   {0, ""},     {23, "3.5"}, {24, "4"}, {25, "4.5"}, {26, "5"},
        {27, "6"}, {28, "7.5"}, {29, "10"},  {30, "15"},  {31, "30"}};
    QCOMPARE(legend.durationRows.size(), std::size_t(19));
    for (int i = 0; i < 19; ++i) {
        QLabel* label = legend.durationRows[static_cast<std::size_t>(i)];
        const auto& [time, about] = rows.at(i);
        if (time == 0) {
            QCOMPARE(label->text(), QStringLiteral("  :"));
        } else {
            // The time is padded on the left to three characters and the seconds on the right to
            // four, so that the signs line up in a fixed-width font: 1 becomes "  1" and 7.5
            // becomes "7.5 ".
            QCOMPARE(label->text(), QStringLiteral("%1　=　%2sec").arg(time, 3).arg(about, -4));
        }
        QCOMPARE(label->font().family(), mirelo::fixedFont(9).family());
        // At the drawn font the rows stand 180 twips apart, one below the other, in the left
        // column.
        QCOMPARE(label->height(), mirelo::twips(180));
        // Each row must begin exactly where the one above ends, with no gap or overlap.
        if (i > 0) {
            QLabel* above = legend.durationRows[static_cast<std::size_t>(i - 1)];
            QCOMPARE(label->y(), above->y() + above->height());
            QCOMPARE(label->x(), above->x());
        }
    }
    // Below the headings, the left heading over the rows.
    QVERIFY(legend.durationRows[0]->y() >= legend.columnHeadings[0]->geometry().bottom());
    QCOMPARE(legend.durationRows[0]->x(), legend.columnHeadings[0]->x());
    // Spelled out in full, so that the padding is also checked against a fixed text and not just
    // against the same format call.
    QCOMPARE(legend.durationRows[16]->text(), QStringLiteral(" 29　=　10  sec"));
}

void TestTimeLegend::noteAndModeCaptions()
{
    TimeLegend legend;
    legend.show();
    QVERIFY(QTest::qWaitForWindowExposed(&legend));
    QCOMPARE(legend.halfTimeNote->text(), QStringLiteral("左時間の1/2"));
    // Level with rows 9 and 10, in the right-hand column.
    QVERIFY(legend.halfTimeNote->geometry().contains(
        QPoint(legend.halfTimeNote->x() + 1, legend.durationRows[8]->geometry().center().y())));
    // The point lies one pixel inside the note's own left edge, so only its height can decide.
    // Holding the centres of both rows means the note reaches across the border between them.
    QVERIFY(legend.halfTimeNote->geometry().contains(
        QPoint(legend.halfTimeNote->x() + 1, legend.durationRows[9]->geometry().center().y())));
    QVERIFY(legend.halfTimeNote->x() >= legend.columnHeadings[1]->x());

    const QStringList captions = {"0 : 消灯モード",           "1 : 消灯⇒点灯モード",
                                  "2 : 点灯⇒消灯モード",      "3 : 点灯モード",
                                  "4 : 消灯⇒点灯⇒消灯モード", "5 : 消灯⇒点灯⇒消灯 自動モード"};
    // The captions below the table, one below the other; the whole legend close to its drawn
    // size at the drawn font.
    const QWidget* table = legend.durationRows[18]->parentWidget();
    // Holds the lowest pixel row used so far, first the table's and then each caption's.
    // QRect::bottom() is y + height - 1, so a caption at y 100 with height 12 ends at 111, and the
    // next may start at 112.
    int above = table->geometry().bottom();
    for (int i = 0; i < 6; ++i) {
        QLabel* label = legend.modeCaptions[static_cast<std::size_t>(i)];
        QCOMPARE(label->objectName(), QStringLiteral("Label%1").arg(12 + i));
        QCOMPARE(label->text(), captions.at(i));
        QVERIFY(label->y() > above);
        above = label->geometry().bottom();
    }
    QVERIFY(above < legend.height());
    // Five percent above the drawn height is allowed. At 15 twips to the pixel, 5640 twips are 376
    // pixels and the limit is about 394; a failure prints the actual height.
    QVERIFY2(legend.height() <= mirelo::twips(5640) * 21 / 20,
             qPrintable(QString::number(legend.height())));
}

MIRELO_TEST_MAIN(TestTimeLegend)
#include "test_timelegend.moc"
