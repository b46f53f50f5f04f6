// timer.device: a request that comes back after a given time (TR_ADDREQUEST),
// and the time of the device's steady clock (TR_GETSYSTIME). Open it with
// OpenDevice(TIMERNAME, UNIT_VBLANK or UNIT_MICROHZ, ...) on a timerequest made
// with CreateIORequest; both units keep microseconds here.
#pragma once

#include <exec/io.h>

#define TIMERNAME "timer.device"

#define UNIT_MICROHZ 0
#define UNIT_VBLANK 1

#define TR_ADDREQUEST 9  // comes back once tr_time has passed
#define TR_GETSYSTIME 10 // fills tr_time with the clock's time and comes back at once

// Seconds and microseconds; the clock of TR_GETSYSTIME counts from the layer's start and never goes back.
struct TimeVal {
    ULONG tv_secs;
    ULONG tv_micro;
};

struct timerequest {
    struct IORequest tr_node;
    struct TimeVal tr_time;
};
