// Whole processes timed from outside, for the benchmark's targets: one run
// of a command (wall time from fork to reaping, the peak resident memory the
// kernel accounts for it, optionally pinned to one processor), and two
// commands timed in turn, A B A B, compared by the median of their ratios.
#pragma once

#include <string>
#include <vector>

struct Command {
    std::vector<std::string> argv;
    std::vector<std::string> environment; // NAME=value, added to ours
    int cpu = -1;                         // the one processor to run on; -1: any
};

struct Run {
    double seconds = 0;
    double peakBytes = 0;
    bool ok = false; // started, and ended with status 0
};

Run RunOnce(const Command &command);

struct Pairing {
    std::vector<Run> a, b;
    double medianA = 0, medianB = 0, medianRatio = 0; // ratio: A over B, pair by pair
    double peakA = 0, peakB = 0;                      // the largest of the runs
    bool ok = false;                                  // every run of both succeeded
};

// `warmups` uncounted runs of each, then `runs` counted pairs.
Pairing Alternate(const Command &a, const Command &b, int runs, int warmups);

// The middle of `values` (0 for none).
double Median(std::vector<double> values);
// The processor this process may run on last in its set (to pin children to).
int LastCpu();
// The load averages, as /proc/loadavg gives them.
std::string LoadAverage();
