// The start target: the real tickerlens to its first painted window against
// an empty Qt Widgets window, both whole processes ended by the same
// preloaded watcher (first_paint_watcher) and timed in turn, once on an Xvfb
// of this run's own and once natively on a headless weston (no X server).
// Each runs in the environment of such a session, in settings folders made
// for the run, so that no stored place or font of the user's takes part.
#include "targets.h"

#include "processes.h"

#include <display_servers.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const double StartTarget = 1.2;
const int Pairs = 31;

struct Spread {
    double low = 0, high = 0;
};

Spread RatioSpread(const Pairing &pairing)
{
    std::vector<double> ratios;
    for (size_t k = 0; k < pairing.a.size() && k < pairing.b.size(); ++k)
        if (pairing.b[k].seconds > 0)
            ratios.push_back(pairing.a[k].seconds / pairing.b[k].seconds);
    std::sort(ratios.begin(), ratios.end());
    if (ratios.empty())
        return {};
    // The middle four fifths: the pairs a neighbour's burst hit are left out.
    size_t cut = ratios.size() / 10;
    return {ratios[cut], ratios[ratios.size() - 1 - cut]};
}

bool TimeOn(const TargetPaths &p, const std::string &where, std::vector<std::string> session)
{
    char folder[] = "/tmp/tickerlens-start-XXXXXX";
    if (!mkdtemp(folder)) {
        printf("target start (%s): skipped: no temporary folder\n", where.c_str());
        return false;
    }
    std::filesystem::create_directories(std::string(folder) + "/runtime");
    std::filesystem::permissions(std::string(folder) + "/runtime", std::filesystem::perms::owner_all);
    session.insert(session.end(), {"QT_QPA_PLATFORM=", "LD_PRELOAD=" + p.firstPaintWatcher,
                                   "XDG_RUNTIME_DIR=" + std::string(folder) + "/runtime",
                                   "XDG_CONFIG_HOME=" + std::string(folder) + "/config", "TICKERLENS_VIEW=",
                                   "TICKERLENS_HEADLESS="});
    Command program{{p.startProgram}, session, -1};
    Command empty{{p.emptyWindow}, session, -1};
    Pairing start = Alternate(program, empty, Pairs, 2);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    Spread spread = RatioSpread(start);
    bool met = start.ok && start.medianRatio <= StartTarget;
    printf("target start: tickerlens to its first painted window against an empty Qt window's (%s):\n"
           "       %.2fx (%.1f ms vs %.1f ms; pairs %.2f-%.2fx), at most %.1fx: %s\n",
           where.c_str(), start.medianRatio, start.medianA * 1e3, start.medianB * 1e3, spread.low, spread.high,
           StartTarget, start.ok ? (met ? "met" : "NOT met") : "NOT met (a run failed)");
    return met;
}

} // namespace

bool StartTarget(const TargetPaths &p)
{
    if (p.startProgram.empty() || p.emptyWindow.empty() || p.firstPaintWatcher.empty()) {
        printf("target start: skipped: built without the desktop view\n");
        return false;
    }
    bool met = true;
    DisplayServer x;
    if (StartXvfb(x)) {
        met = TimeOn(p, "Xvfb " + x.display, {"DISPLAY=" + x.display, "XDG_SESSION_TYPE=x11", "WAYLAND_DISPLAY="}) &&
              met;
        StopDisplayServer(x);
    } else {
        printf("target start (X): skipped: Xvfb is missing or did not start\n");
        met = false;
    }
    DisplayServer wayland;
    if (StartWeston(wayland, false)) {
        met = TimeOn(p, "weston, headless, no X server",
                     {"WAYLAND_DISPLAY=" + wayland.display, "XDG_SESSION_TYPE=wayland", "DISPLAY="}) &&
              met;
        StopDisplayServer(wayland);
    } else {
        printf("target start (Wayland): skipped: weston is missing or did not start\n");
        met = false;
    }
    return met;
}
