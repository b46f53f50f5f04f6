// timer.device: TR_ADDREQUEST requests wait in one queue ordered by when they
// are due, and one timerfd on the steady clock is armed for the earliest. The
// views watch that descriptor (SignalFd) beside their own input, so a program
// that waits on a timer sleeps in the kernel until it is due: nothing polls.
// Timer_Collect replies what is due, which raises the reply ports' signals.
// TimerSecondVector says how long one second of the device lasts (the test
// knobs shorten it); TR_GETSYSTIME counts in the device's seconds too.
#include "layer.h"

#include <devices/timer.h>
#include <proto/exec.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <vector>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

namespace {

ULONG RealSecond() { return 1000000; }

} // namespace

TimerSecondEntry *TimerSecondVector = RealSecond;

namespace {

struct Pending {
    uint64_t due; // steady clock, nanoseconds
    struct IORequest *request;
};

std::vector<Pending> Queue; // earliest first
int Fd = -1;

uint64_t Now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

const uint64_t Start = Now();

int Descriptor()
{
    if (Fd < 0)
        Fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    return Fd;
}

// Armed for the earliest request, or disarmed when none waits.
void Arm()
{
    if (Descriptor() < 0)
        return;
    struct itimerspec when = {};
    if (!Queue.empty()) {
        uint64_t due = std::max<uint64_t>(Queue.front().due, 1);
        when.it_value.tv_sec = static_cast<time_t>(due / 1000000000ULL);
        when.it_value.tv_nsec = static_cast<long>(due % 1000000000ULL);
    }
    timerfd_settime(Fd, TFD_TIMER_ABSTIME, &when, nullptr);
}

// Device microseconds to nanoseconds of the steady clock.
uint64_t RealNanos(const struct TimeVal &time)
{
    unsigned __int128 micros = static_cast<unsigned __int128>(time.tv_secs) * 1000000U + time.tv_micro;
    unsigned __int128 nanos = micros * TimerSecondVector() / 1000U;
    return nanos > UINT64_MAX / 2 ? UINT64_MAX / 2 : static_cast<uint64_t>(nanos);
}

struct TimeVal DeviceTime()
{
    unsigned __int128 micros = static_cast<unsigned __int128>(Now() - Start) * 1000U / std::max<ULONG>(TimerSecondVector(), 1);
    return {static_cast<ULONG>(micros / 1000000U), static_cast<ULONG>(micros % 1000000U)};
}

void Remove(struct IORequest *request)
{
    std::erase_if(Queue, [&](const Pending &p) { return p.request == request; });
}

} // namespace

int SignalFd() { return Descriptor(); }

void Timer_Collect()
{
    if (Fd >= 0) {
        uint64_t expirations;
        while (read(Fd, &expirations, sizeof expirations) > 0) {
        }
    }
    uint64_t now = Now();
    bool replied = false;
    while (!Queue.empty() && Queue.front().due <= now) {
        struct IORequest *request = Queue.front().request;
        Queue.erase(Queue.begin());
        Port_Reply(&request->io_Message);
        replied = true;
    }
    if (replied)
        Arm();
}

bool Timer_Outstanding(ULONG mask)
{
    for (const Pending &pending : Queue) {
        struct MsgPort *port = pending.request->io_Message.mn_ReplyPort;
        if (port && port->mp_SigBit >= 0 && (mask & (1UL << port->mp_SigBit)))
            return true;
    }
    return false;
}

void Timer_Block(ULONG mask)
{
    for (;;) {
        Timer_Collect();
        if ((SetSignal(0, 0) & mask) || !Timer_Outstanding(mask))
            return;
        struct pollfd watch = {Descriptor(), POLLIN, 0};
        if (poll(&watch, 1, -1) < 0 && errno != EINTR)
            return;
    }
}

bool SignalsArrived(ULONG mask)
{
    Timer_Collect();
    return (SetSignal(0, 0) & mask) != 0;
}

BYTE Timer_Open(struct IORequest *request, ULONG unit)
{
    if (unit != UNIT_MICROHZ && unit != UNIT_VBLANK)
        return IOERR_OPENFAIL;
    if (request->io_Message.mn_Length < sizeof(struct timerequest))
        return IOERR_BADLENGTH;
    return 0;
}

void Timer_BeginIO(struct IORequest *request)
{
    struct timerequest *timer = reinterpret_cast<struct timerequest *>(request);
    switch (request->io_Command) {
    case TR_ADDREQUEST: {
        uint64_t due = Now() + RealNanos(timer->tr_time);
        auto at = std::upper_bound(Queue.begin(), Queue.end(), due,
                                   [](uint64_t value, const Pending &p) { return value < p.due; });
        Queue.insert(at, {due, request});
        Arm();
        return;
    }
    case TR_GETSYSTIME:
        timer->tr_time = DeviceTime();
        break;
    default:
        request->io_Error = IOERR_NOCMD;
        break;
    }
    Port_Reply(&request->io_Message);
}

void Timer_AbortIO(struct IORequest *request)
{
    Remove(request);
    request->io_Error = IOERR_ABORTED;
    Port_Reply(&request->io_Message);
    Arm();
}

void Timer_Close(struct IORequest *request) { Remove(request); }

void ResetTimer()
{
    Queue.clear();
    Arm();
}

} // namespace platform
