// Timing whole processes: fork, pin, exec with the output thrown away, and
// wait4 for the status and the peak resident size.
#include "processes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// RunOnce takes one measurement; Alternate calls it for two commands in turn and reduces the
// collected times with Median. Failure travels in the results' ok flags, not as exceptions.
// LastCpu gives a number fit for Command::cpu, where -1 means no pinning.
extern char **environ;

Run RunOnce(const Command &command)
{
    Run run;
    // These pointers borrow the command's strings, and are gathered before the clock starts.
    std::vector<char *> argv;
    for (const std::string &word : command.argv)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0)
        return run;
    if (child == 0) {
        if (command.cpu >= 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(command.cpu, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        for (const std::string &setting : command.environment)
            putenv(const_cast<char *>(setting.c_str()));
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; _exit leaves stdio buffers inherited from the parent
        // unflushed, so nothing prints twice.
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in KiB.
    run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    // An even count averages the middle two: 1, 2, 3, 4 gives 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Pairing Alternate(const Command &a, const Command &b, int runs, int warmups)
{
    Pairing p;
    p.ok = true;
    for (int k = 0; k < warmups; ++k) {
        // RunOnce stands left of && so that an earlier failure cannot skip a run.
        p.ok = RunOnce(a).ok && p.ok;
        p.ok = RunOnce(b).ok && p.ok;
    }
    std::vector<double> as, bs, ratios;
    for (int k = 0; k < runs; ++k) {
        // Which goes first alternates too, so neither always follows the other.
        Run first = RunOnce(k % 2 ? b : a), second = RunOnce(k % 2 ? a : b);
        // On odd k b ran first, so the names are swapped back and the ratio stays a over b.
        Run &ra = k % 2 ? second : first, &rb = k % 2 ? first : second;
        p.ok = p.ok && ra.ok && rb.ok;
        p.a.push_back(ra);
        p.b.push_back(rb);
        as.push_back(ra.seconds);
        bs.push_back(rb.seconds);
        ratios.push_back(rb.seconds > 0 ? ra.seconds / rb.seconds : 0);
        p.peakA = std::max(p.peakA, ra.peakBytes);
        p.peakB = std::max(p.peakB, rb.peakBytes);
    }
    p.medianA = Median(as);
    p.medianB = Median(bs);
    // Not medianA / medianB: pairs 1/1, 2/4 and 9/3 give 1 here, but the medians give 2/3.
    p.medianRatio = Median(ratios);
    return p;
}

int LastCpu()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return -1;
    // Searching downward, a set of 0, 2 and 5 yields 5.
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &set))
            return cpu;
    return -1;
}

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}
