// The benchmark's targets, timed as whole processes in turn with a baseline
// in the same run: the 1,000,000-row table on one core against the
// huge-page floor, the 13,000,000-row table on all cores against the
// parallel floor and Polars' readCSV, its peak memory against the text plus
// 4 bytes a cell and 8 a row, the cost of tables from 1 MiB to 1 GB, the
// 1 GB table right after a peer that used much memory (huge pages scarce)
// against right after itself, and the start to the first painted window
// against an empty Qt window.
#pragma once

#include <string>

struct TargetPaths {
    std::string self;       // this benchmark, whose --floor mode is the floor process
    std::string tabledump;
    std::string startProgram; // the real tickerlens; empty when the desktop view is not built
    std::string emptyWindow;  // an empty Qt Widgets window
    std::string firstPaintWatcher; // preloaded into both, ends each at its first paint
    std::string quotes1m, quotes13m;
    std::string polars; // the folder whose node_modules holds nodejs-polars
    std::string folder; // the benchmark's temporary folder
};

// Prints one line per target (met or not, or why it was skipped); true when all were met.
bool RunTargets(const TargetPaths &paths);
bool RunScarceTargetAlone(const TargetPaths &paths);
// The walk over sizes (sizes.cpp).
bool SizeTargets(const TargetPaths &paths);
// The 1 GB table right after a peer that used much memory, against right
// after itself, and with huge pages disabled (scarce.cpp).
bool ScarceTarget(const TargetPaths &paths);
// The peer: touches `bytes` of fresh memory in small or huge pages and ends; 0 when it could.
int RunPeer(unsigned long long bytes, bool hugePages);
// The start target alone (start_target.cpp), on Xvfb and on headless weston.
bool StartTarget(const TargetPaths &paths);
