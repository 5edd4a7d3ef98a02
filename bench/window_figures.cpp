// The main window's figures for bench/compare.sh, one measurement per process so that memory
// freed by an earlier run cannot hide the growth of a later one:
//   window_figures open FILE   opens FILE in a shown window; prints "ms grown-KiB file-bytes"
//   window_figures grid FILE   opens FILE, then fills the grid of page 3 five times; prints the
//                            median fill in ms
#include "frmmain.h"
#include "item_grid_widget.h"
#include "resident_memory.h"
#include "structure_table.h"
#include "widget_prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vellaro;

namespace {

constexpr qint32 BenchPageId = 3;
constexpr int GridRuns = 5;

// Shows the window and lets it paint, so that what follows is measured on a settled window.
void settle(frmMain& window) {
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true); // leave the user's settings alone
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3 || (arguments[1] != "open" && arguments[1] != "grid")) {
        std::fprintf(stderr, "usage: window_figures open|grid FILE\n");
        return 2;
    }
    const QString path = arguments[2];

    StructureTable table;
    WidgetPrompts prompts;
    frmMain window(MainServices{table, prompts}, QString());
    window.resize(1200, 800);
    window.show();
    settle(window);

    if (arguments[1] == "open") {
        const qint64 before = bench::ResidentKiB();
        QElapsedTimer timer;
        timer.start();
        const bool opened = window.OpenCompilationFile(path);
        window.repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (!opened || window.lv->rowCount() < 2) {
            std::fprintf(stderr, "window_figures: %s did not open with its items\n",
                         qPrintable(path));
            return 1;
        }
        std::printf("%.1f %lld %lld\n", ms, static_cast<long long>(bench::ResidentKiB() - before),
                    static_cast<long long>(QFileInfo(path).size()));
        return 0;
    }

    if (!window.OpenCompilationFile(path))
        return 1;
    settle(window);
    std::vector<double> times;
    for (int run = 0; run < GridRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        window.FillGrid(BenchPageId);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%.1f\n", times[times.size() / 2]);
    return 0;
}
