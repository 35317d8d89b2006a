// What the preview's timeline costs to draw: the whole timeline at the size the window opens at,
// drawn anew (after an edit, a zoom or a scroll) and from the picture it keeps (an exposure);
// a playhead's move; the saved pictures. The real widget in the real preview window, painted
// synchronously with repaint(), so that each figure is the paint and nothing else.
#include "benchsupport.h"
#include "pattern.h"
#include "gridmodel.h"
#include "gridtablemodel.h"
#include "previewwindow.h"
#include "timelineview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using mirelo::bench::Figures;
using mirelo::bench::measure;

mirelo::PatternBytes pattern(int kind, int variant)
{
    using mirelo::patternByte;
    mirelo::PatternBytes p{};
    for (int step = 0; step < 64; ++step) {
        for (int led = 0; led < 4; ++led) {
            quint8 b = patternByte(0, 1 + variant);
            switch (kind) {
            case 0: // cleared: 256 of the shortest blocks
                break;
            case 1: { // every LED changing, the shortest times: the preview benchmark's pattern
                constexpr int modes[] = {1, 2, 4};
                const int mode = modes[(step + led + variant) % 3];
                b = patternByte(mode, mode == 4 ? 2 : 1);
                break;
            }
            default: // LED1 the shortest loop, the others the longest: LED1 repeats 62 times
                b = led == 0 ? patternByte(1 + variant % 2, 1) : patternByte(4, 31);
                break;
            }
            p[static_cast<std::size_t>(mirelo::patternIndex(step, led))] = b;
        }
    }
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    mirelo::GridModel grid;
    mirelo::layOutGrid(grid);
    mirelo::GridTableModel cells(grid);
    mirelo::PreviewWindow window(cells);
    window.bringToFront();
    // The size it opens at on a screen with room for it (a small virtual screen caps a new
    // window's size).
    window.resize(window.sizeHint());
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the preview was never exposed\n");
        return 1;
    }
    window.togglePlaying(); // paused: no frame of its own comes between the rounds
    QCoreApplication::processEvents();
    mirelo::TimelineView& timeline = *window.timeline();
    QWidget* viewport = timeline.viewport();
    std::printf("timeline %d x %d pixels (window %d x %d), platform %s\n", viewport->width(),
                viewport->height(), window.width(), window.height(),
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-58s %10s %10s\n", "drawing", "median us", "worst us");
    constexpr int rounds = 400;
    const auto row = [](const char* what, const Figures& f) {
        std::printf("%-58s %10.1f %10.1f\n", what, f.medianUs, f.worstUs);
    };

    const char* names[] = {"cleared: 256 blocks of 0.48 s",
                           "every LED changing, the shortest times",
                           "LED1 repeating 62 times along the others' 32 minutes"};
    for (int kind = 0; kind < 3; ++kind) {
        // Two patterns by turns, so that each round lays out and draws everything anew.
        const Figures anew = measure(rounds, [&](int i) {
            timeline.setPattern(pattern(kind, i % 2));
            viewport->repaint();
        });
        std::printf("%s\n", names[kind]);
        row("  the whole timeline after an edit (layout and drawing)", anew);
        row("  the whole timeline from its kept picture", measure(rounds, [&](int) {
                viewport->repaint();
            }));
    }

    timeline.setPattern(pattern(1, 0));
    timeline.zoomAbout(8, timeline.scale().left);
    row("zoomed in 8 times (a number on every block), after a scroll", measure(rounds, [&](int i) {
            timeline.horizontalScrollBar()->setValue(i % 2 ? 40 : 0);
            viewport->repaint();
        }));
    timeline.fitAll();
    viewport->repaint();
    const QRect lane = timeline.laneRect(0);
    row("a playhead's move: the strip it leaves and the one it reaches",
        measure(rounds, [&](int i) {
            viewport->repaint(QRect(lane.left() + 100 + i % 50, lane.top(), 5, lane.height()));
            viewport->repaint(QRect(lane.left() + 101 + i % 50, lane.top(), 5, lane.height()));
        }));
    row("the saved picture, PNG", measure(20, [&](int) { (void)timeline.pngBytes(); }));
    row("the saved picture, SVG", measure(20, [&](int) { (void)timeline.svgBytes(); }));
    std::printf("%-58s %10s\n", "goal for the whole timeline", "< 2000");
    return 0;
}
