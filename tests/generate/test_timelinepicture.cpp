#include "pattern.h"
#include "gridmodel.h"
#include "timelinepicture.h"
#include "timelineview.h"
#include "testmain.h"

#include <QImage>

Q_DECLARE_METATYPE(mirelo::PatternBytes)

using mirelo::PatternBytes;
using mirelo::TimelinePicture;
using mirelo::TimelinePlace;

namespace {

void setByte(PatternBytes& table, int step, int led, int mode, int time)
{
    table[static_cast<std::size_t>(mirelo::patternIndex(step, led))] =
        mirelo::patternByte(mode, time);
}

// Every LED changing in the shortest steps, the unknown modes in long ones, and LED1 repeating
// many times along three long lanes.
PatternBytes changingPattern()
{
    PatternBytes table{};
    for (int step = 0; step < 64; ++step) {
        for (int led = 0; led < 4; ++led) {
            constexpr int modes[] = {1, 2, 4, 0, 3, 5};
            const int mode = modes[(step + led) % 6];
            setByte(table, step, led, mode, 1 + (step + 2 * led) % 5);
        }
    }
    return table;
}

PatternBytes unknownModes()
{
    PatternBytes table = mirelo::filledPattern(mirelo::patternByte(3, 20));
    for (int step = 0; step < 64; step += 3) {
        setByte(table, step, step % 4, 6 + step % 2, 31);
    }
    return table;
}

PatternBytes repeatingLane()
{
    PatternBytes table = mirelo::filledPattern(mirelo::patternByte(4, 31));
    for (int step = 0; step < 64; ++step) {
        setByte(table, step, 0, 1 + step % 2, 1);
    }
    return table;
}

QImage shown(TimelinePicture& picture)
{
    return picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestTimelinePicture : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatTheTimelineDraws_data();
    void drawsWhatTheTimelineDraws();
    void marksTheRangeInEveryRound();
    void fitsTheWholeLoopToItsWidth_data();
    void fitsTheWholeLoopToItsWidth();
};

void TestTimelinePicture::drawsWhatTheTimelineDraws_data()
{
    QTest::addColumn<PatternBytes>("pattern");
    QTest::newRow("every LED changing, short steps") << changingPattern();
    QTest::newRow("unknown modes 6 and 7 among long steps") << unknownModes();
    QTest::newRow("LED1 repeating along the longer lanes") << repeatingLane();
}

void TestTimelinePicture::drawsWhatTheTimelineDraws()
{
    QFETCH(PatternBytes, pattern);
    // The preview's timeline saves the whole loop fitted to its picture; the small picture,
    // with nothing marked, at the same size draws the very same pixels.
    mirelo::GridModel grid;
    mirelo::TimelineView timeline(grid);
    timeline.resize(timeline.sizeHint());
    timeline.setPattern(pattern);
    const QImage saved = timeline.picture();

    TimelinePicture picture;
    picture.setPattern(pattern);
    picture.resize(saved.size());
    QVERIFY(picture.pattern() == pattern);
    QVERIFY(shown(picture) == saved);
}

void TestTimelinePicture::marksTheRangeInEveryRound()
{
    TimelinePicture picture;
    picture.setPattern(repeatingLane());
    picture.resize(picture.sizeHint());
    const QImage plain = shown(picture);
    QVERIFY(picture.layout().roundCount(0) > 2);

    mirelo::GeneratorTarget target;
    target.firstStep = 8; // given the wrong way round
    target.lastStep = 4;
    target.leds = {true, false, true, false};
    picture.setMarked(target);
    const QImage marked = shown(picture);

    // Where the steps 5 to 9 of LED1 and LED3 stand, in each round that is in the picture.
    QList<QRect> ranges;
    QList<int> changedPerRange;
    for (int lane : {0, 2}) {
        for (int round = 0; round < picture.layout().roundCount(lane); ++round) {
            const TimelinePlace first{lane, 4, round};
            if (picture.layout().startOf(first) >= picture.layout().axisSeconds()) {
                break;
            }
            // The mark is widened to be seen where the steps are narrow.
            ranges << picture.blockRect(first)
                          .united(picture.blockRect({lane, 8, round}))
                          .adjusted(-3, 0, 3, 0);
            changedPerRange << 0;
        }
    }
    QVERIFY(ranges.size() > 3);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) == marked.pixel(x, y)) {
                continue;
            }
            bool inside = false;
            for (int i = 0; i < ranges.size(); ++i) {
                if (ranges[i].contains(x, y)) {
                    ++changedPerRange[i];
                    inside = true;
                }
            }
            QVERIFY2(inside, qPrintable(QStringLiteral("marked outside the range at %1, %2")
                                            .arg(x)
                                            .arg(y)));
        }
    }
    for (int i = 0; i < ranges.size(); ++i) {
        QVERIFY2(changedPerRange[i] > 0, qPrintable(QStringLiteral("range %1 unmarked").arg(i)));
    }

    // Nothing marked again: the plain picture.
    target.leds = {};
    picture.setMarked(target);
    QVERIFY(shown(picture) == plain);
}

void TestTimelinePicture::fitsTheWholeLoopToItsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("narrow") << 420;
    QTest::newRow("as wide as it asks") << 0;
    QTest::newRow("wide") << 1100;
}

void TestTimelinePicture::fitsTheWholeLoopToItsWidth()
{
    QFETCH(int, width);
    TimelinePicture picture;
    picture.setPattern(changingPattern());
    picture.resize(width > 0 ? width : picture.sizeHint().width(), picture.sizeHint().height());
    QVERIFY(picture.width() >= picture.minimumSizeHint().width());
    // The end of the longest loop is drawn across the lanes, a pad short of the right edge.
    const mirelo::TimelineScale s = picture.scale();
    const int end = s.x(picture.layout().axisSeconds());
    QCOMPARE(end, picture.width() - (s.left - picture.laneRect(0).left()));
    const QImage image = shown(picture);
    const QColor mid = picture.palette().color(QPalette::Mid);
    for (int lane = 0; lane < 4; ++lane) {
        QCOMPARE(image.pixel(end, picture.laneRect(lane).center().y()), mid.rgb());
        QCOMPARE(picture.blockRect({lane, 0, 0}).left(), s.left);
        // The longest loop's last step ends there.
        if (picture.layout().loopSeconds(lane) == picture.layout().axisSeconds()) {
            const QRect last = picture.blockRect({lane, 63, 0});
            QCOMPARE(last.left() + last.width(), end);
        }
    }
}

MIRELO_TEST_MAIN(TestTimelinePicture)
#include "test_timelinepicture.moc"
