// exec's signals, message ports and I/O requests. A port owns one signal of
// the task; a request that comes back is put on its reply port and raises
// that signal (Port_Reply), which Wait then returns. The devices are a table
// of {name, open, begin, abort, close}; timer.device (timer.cpp) is the only
// one. Start at SendIO.
#include "layer.h"

#include <proto/exec.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {
namespace {

// Bits 0 to 15 are the system's (the break signal is among them) and the
// application's input signal is taken; the rest a program may allocate.
const ULONG FreeAtStart = 0xFFFF0000UL & ~InputSignal;
// A set bit here is a signal nobody holds; AllocSignal clears it and FreeSignal sets it again.
ULONG FreeSignals = FreeAtStart;

struct DeviceEntry {
    const char *name;
    BYTE (*open)(struct IORequest *request, ULONG unit);
    void (*begin)(struct IORequest *request);
    void (*abort)(struct IORequest *request);
    void (*close)(struct IORequest *request);
};

const DeviceEntry Devices[] = {
    {"timer.device", Timer_Open, Timer_BeginIO, Timer_AbortIO, Timer_Close},
};

// Runs parallel to Devices: a request's io_Device points at the record whose index is also its
// entry's index, so both tables must keep the same order.
struct Device DeviceRecords[sizeof Devices / sizeof Devices[0]] = {{"timer.device"}};

// Finds the entry by comparing addresses, so a null request, or one whose io_Device is null,
// yields nullptr.
const DeviceEntry *EntryOf(struct IORequest *request)
{
    for (size_t i = 0; i < sizeof Devices / sizeof Devices[0]; ++i)
        if (request && request->io_Device == &DeviceRecords[i])
            return &Devices[i];
    return nullptr;
}

// Walks the links themselves rather than the messages, so taking out the head needs no special
// case. A message that isn't queued leaves the port unchanged, which WaitIO relies on when GetMsg
// has already taken the request.
void Unlink(struct MsgPort *port, struct Message *message)
{
    struct Message **link = &port->mp_First;
    struct Message *before = nullptr;
    while (*link && *link != message) {
        before = *link;
        link = &(*link)->mn_Succ;
    }
    if (!*link)
        return;
    *link = message->mn_Succ;
    // Removing the tail moves mp_Last back to the message before, or to null if the queue is now
    // empty; Port_Reply appends through it.
    if (port->mp_Last == message)
        port->mp_Last = before;
    message->mn_Succ = nullptr;
}

} // namespace

void Port_Reply(struct Message *message)
{
    // Set before the port is looked at, so that CheckIO and WaitIO see the request as finished
    // even when it has no reply port.
    message->mn_Type = NT_REPLYMSG;
    message->mn_Succ = nullptr;
    struct MsgPort *port = message->mn_ReplyPort;
    if (!port)
        return;
    if (port->mp_Last)
        port->mp_Last->mn_Succ = message;
    else
        port->mp_First = message;
    port->mp_Last = message;
    if (port->mp_SigBit >= 0)
        RaiseSignals(1UL << port->mp_SigBit);
}

// Frees every allocatable bit, whoever holds it; existing ports are not touched.
void ResetPorts() { FreeSignals = FreeAtStart; }

} // namespace platform

using namespace platform;

BYTE AllocSignal(BYTE signalNum)
{
    // A negative number searches from 31 downwards: with 31 taken and 30 free, the result is 30. A
    // specific number gets a single try.
    for (int bit = signalNum < 0 ? 31 : signalNum; bit >= 0; --bit) {
        ULONG mask = 1UL << bit;
        if (FreeSignals & mask) {
            FreeSignals &= ~mask;
            SetSignal(0, mask); // a new signal starts lowered
            return static_cast<BYTE>(bit);
        }
        if (signalNum >= 0)
            break;
    }
    return -1;
}

void FreeSignal(BYTE signalNum)
{
    if (signalNum < 0 || signalNum > 31)
        return;
    ULONG mask = 1UL << signalNum;
    // Bits outside the starting pool are ignored, so a system signal can never be handed out by
    // AllocSignal.
    if (FreeAtStart & mask)
        FreeSignals |= mask;
}

struct MsgPort *CreateMsgPort(void)
{
    BYTE bit = AllocSignal(-1);
    if (bit < 0)
        return nullptr;
    struct MsgPort *port = new (std::nothrow) MsgPort{nullptr, nullptr, bit};
    if (!port)
        FreeSignal(bit);
    return port;
}

void DeleteMsgPort(struct MsgPort *port)
{
    if (!port)
        return;
    // Only the port and its bit are released; messages still queued are not freed.
    FreeSignal(port->mp_SigBit);
    delete port;
}

struct Message *GetMsg(struct MsgPort *port)
{
    struct Message *message = port ? port->mp_First : nullptr;
    if (!message)
        return nullptr;
    Unlink(port, message);
    // One raised signal may stand for several messages. With two queued, the first GetMsg leaves
    // it up and the second lowers it.
    if (!port->mp_First)
        SetSignal(0, 1UL << port->mp_SigBit); // nothing left to signal for
    return message;
}

struct IORequest *CreateIORequest(struct MsgPort *port, ULONG size)
{
    if (!port || size < sizeof(struct IORequest))
        return nullptr;
    // Zeroed memory leaves io_Device null, so the request counts as unopened until OpenDevice
    // succeeds.
    void *memory = std::calloc(1, size);
    if (!memory)
        return nullptr;
    struct IORequest *request = static_cast<struct IORequest *>(memory);
    request->io_Message.mn_ReplyPort = port;
    // The length field has 16 bits: a size of 70000 is recorded as 65535, though all 70000 bytes
    // are allocated.
    request->io_Message.mn_Length = static_cast<UWORD>(size > 0xFFFF ? 0xFFFF : size);
    request->io_Message.mn_Type = NT_REPLYMSG; // not out: CheckIO answers it at once
    return request;
}

void DeleteIORequest(struct IORequest *request) { std::free(request); }

BYTE OpenDevice(CONST_STRPTR name, ULONG unit, struct IORequest *request, ULONG)
{
    if (!request)
        return IOERR_OPENFAIL;
    // Cleared first, so that after a failed open SendIO refuses the request and CloseDevice does
    // nothing.
    request->io_Device = nullptr;
    for (size_t i = 0; name && i < sizeof Devices / sizeof Devices[0]; ++i)
        if (std::strcmp(Devices[i].name, name) == 0) {
            request->io_Error = Devices[i].open(request, unit);
            if (request->io_Error == 0) {
                request->io_Device = &DeviceRecords[i];
                request->io_Unit = unit;
            }
            return request->io_Error;
        }
    request->io_Error = IOERR_OPENFAIL;
    return IOERR_OPENFAIL;
}

void CloseDevice(struct IORequest *request)
{
    const DeviceEntry *device = EntryOf(request);
    if (!device)
        return;
    // A request still out is aborted and collected before the device closes, which also takes it
    // off its reply port.
    if (!CheckIO(request)) {
        AbortIO(request);
        WaitIO(request);
    }
    device->close(request);
    request->io_Device = nullptr;
}

void SendIO(struct IORequest *request)
{
    const DeviceEntry *device = EntryOf(request);
    if (!device) {
        // An unopened request is answered with the error through its port, so DoIO's wait ends at
        // once.
        if (request) {
            request->io_Error = IOERR_OPENFAIL;
            Port_Reply(&request->io_Message);
        }
        return;
    }
    request->io_Flags &= static_cast<UBYTE>(~IOF_QUICK);
    request->io_Error = 0;
    // Must precede begin: if the device replies at once, Port_Reply's NT_REPLYMSG has to be the
    // last value written.
    request->io_Message.mn_Type = NT_MESSAGE;
    device->begin(request);
}

BYTE DoIO(struct IORequest *request)
{
    SendIO(request);
    return WaitIO(request);
}

struct IORequest *CheckIO(struct IORequest *request)
{
    if (!request)
        return nullptr;
    // Only looks at the state; a finished request stays on its port until GetMsg or WaitIO removes
    // it.
    return request->io_Message.mn_Type == NT_MESSAGE ? nullptr : request;
}

BYTE WaitIO(struct IORequest *request)
{
    if (!request)
        return IOERR_NOCMD;
    struct MsgPort *port = request->io_Message.mn_ReplyPort;
    // Tests the request's own type, not the signal, since another request sharing the port can
    // raise the same signal.
    while (request->io_Message.mn_Type == NT_MESSAGE) {
        ULONG mask = port && port->mp_SigBit >= 0 ? 1UL << port->mp_SigBit : 0;
        if (!mask || !Timer_Outstanding(mask))
            break; // nothing could ever bring it back
        Timer_Block(mask);
    }
    if (port)
        Unlink(port, &request->io_Message);
    // Other replies may still be queued here, and they need the signal left up.
    if (port && !port->mp_First && port->mp_SigBit >= 0)
        SetSignal(0, 1UL << port->mp_SigBit);
    return request->io_Error;
}

LONG AbortIO(struct IORequest *request)
{
    const DeviceEntry *device = EntryOf(request);
    // A request already back is left alone. After an abort the caller still collects it with
    // WaitIO, as CloseDevice does.
    if (!device || CheckIO(request))
        return 0;
    device->abort(request);
    return 0;
}
