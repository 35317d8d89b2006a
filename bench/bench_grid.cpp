// Time of tableToGrid and gridToTable, alone and with the main window's grid view attached,
// and the repaints each one causes in the view; the cost of the undo history on a conversion,
// of a step back, and the memory a full history holds.
#include "twips.h"
#include "gridhistory.h"
#include "gridmodel.h"
#include "patterngridview.h"
#include "patterntable.h"
#include "benchsupport.h"
#include "paintcounter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <functional>
#include <vector>

namespace {

using mirelo::test::PaintCounter;

using mirelo::bench::Figures;
using mirelo::bench::measure;

// Bytes the program holds on the heap, where the C library tells.
long long heapInUse()
{
#if defined(__GLIBC__)
    return static_cast<long long>(mallinfo2().uordblks);
#else
    return -1;
#endif
}

// Two tables that differ in every cell, so that each conversion rewrites all 512 texts.
mirelo::PatternBytes table(int round)
{
    mirelo::PatternBytes t{};
    for (int i = 0; i < 256; ++i) {
        t[static_cast<std::size_t>(i)] = static_cast<quint8>(round % 2 ? 0x8C : 0x1F);
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    constexpr int rounds = 2000;

    std::printf("%-34s %10s %10s %9s\n", "operation (512 cells)", "median us", "worst us",
                "repaints");

    {
        mirelo::GridModel grid;
        mirelo::layOutGrid(grid);
        mirelo::PatternBytes out{};
        const Figures toGrid = measure(rounds, [&](int i) { mirelo::tableToGrid(table(i), grid); });
        const Figures toTable = measure(rounds, [&](int) { mirelo::gridToTable(grid, out); });
        std::printf("%-34s %10.1f %10.1f %9s\n", "tableToGrid, model only", toGrid.medianUs,
                    toGrid.worstUs, "-");
        std::printf("%-34s %10.1f %10.1f %9s\n", "gridToTable, model only", toTable.medianUs,
                    toTable.worstUs, "-");
    }

    {
        // Every conversion rewrites all 512 texts, so each one is a step of the full size.
        mirelo::GridModel grid;
        mirelo::layOutGrid(grid);
        mirelo::tableToGrid(table(1), grid);
        const long long heapBefore = heapInUse();
        {
            mirelo::GridHistory history(grid);
            const Figures recorded =
                measure(rounds, [&](int i) { mirelo::tableToGrid(table(i), grid); });
            std::printf("%-34s %10.1f %10.1f %9s\n", "tableToGrid, history recording",
                        recorded.medianUs, recorded.worstUs, "-");
            const long long heapFull = heapInUse();
            const Figures back =
                measure(mirelo::GridHistory::stepLimit, [&](int) { history.undo(); });
            std::printf("%-34s %10.1f %10.1f %9s\n", "one step back (512 cells)", back.medianUs,
                        back.worstUs, "-");
            if (heapBefore >= 0) {
                std::printf("heap held by %d full-grid steps: %.1f MiB\n",
                            mirelo::GridHistory::stepLimit,
                            static_cast<double>(heapFull - heapBefore) / (1024.0 * 1024.0));
            }
        }
    }

    {
        mirelo::GridModel grid;
        mirelo::layOutGrid(grid);
        mirelo::PatternGridView view;
        view.resize(mirelo::twips(6000), mirelo::twips(4155));
        view.setGridModel(&grid);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view)) {
            std::fprintf(stderr, "the grid view was never exposed\n");
            return 1;
        }
        QTest::qWait(50);
        PaintCounter paints(view.viewport());
        mirelo::PatternBytes out{};

        // A round is the conversion, timed with the view's share of the work (signals, the
        // one refresh request); then, untimed, the event loop, where its paints are counted.
        constexpr int viewRounds = 200;
        const auto withPaints = [&](const char* name, const std::function<void(int)>& run) {
            int total = 0;
            int most = 0;
            const Figures figures = measure(viewRounds, run, [&] {
                paints.count = 0;
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                total += paints.count;
                most = std::max(most, paints.count);
            });
            std::printf("%-34s %10.1f %10.1f %5.2f (most %d)\n", name, figures.medianUs,
                        figures.worstUs, static_cast<double>(total) / viewRounds, most);
        };
        withPaints("tableToGrid, view attached",
                   [&](int i) { mirelo::tableToGrid(table(i), grid); });
        withPaints("gridToTable, view attached", [&](int) { mirelo::gridToTable(grid, out); });

        // The cells in sight painted anew, as a command's busy look (every cell disabled) and
        // its end ask for, and as a scroll by a page does.
        std::printf("\n%-34s %10s %10s\n", "the grid in sight painted (us)", "median", "worst");
        for (const bool enabled : {true, false}) {
            view.setEnabled(enabled);
            QCoreApplication::processEvents();
            const Figures figures = measure(viewRounds, [&](int) { view.viewport()->repaint(); });
            std::printf("%-34s %10.1f %10.1f\n", enabled ? "enabled" : "disabled (busy look)",
                        figures.medianUs, figures.worstUs);
        }
        view.setEnabled(true);
    }
    return 0;
}
