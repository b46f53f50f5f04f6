// exec.library: libraries, signals, message ports and devices.
// The three libraries the program opens exist in this layer with versions of
// their own; opening "muimaster.library" brings up the desktop view where one
// is linked in and a display can be had (otherwise it runs headless, or fails
// when a view was required but could not start).
#pragma once

#include <exec/io.h>
#include <exec/types.h>

struct Library {
    CONST_STRPTR lib_Name;
    UWORD lib_Version;
    UWORD lib_Revision;
    LONG lib_OpenCnt;
};

// A library handle of at least `version`, or null.
struct Library *OpenLibrary(CONST_STRPTR name, ULONG version);
void CloseLibrary(struct Library *library);

// Blocks until one of the signals in `mask` arrives; returns those that did
// and clears them. The application's input signal counts while input waits.
ULONG Wait(ULONG mask);

// The break signal: raised when the user cancels a long operation (Escape or
// a close gadget while the application sleeps).
#define SIGBREAKB_CTRL_C 12
#define SIGBREAKF_CTRL_C (1UL << SIGBREAKB_CTRL_C)

// Sets the signals of `signalSet` to their values in `newSignals` and returns
// the signals as they were: SetSignal(0, SIGBREAKF_CTRL_C) reads and clears the break.
ULONG SetSignal(ULONG newSignals, ULONG signalSet);

// A free signal of the task (signalNum -1: any), or -1 when none is left.
BYTE AllocSignal(BYTE signalNum);
void FreeSignal(BYTE signalNum);

// A message port with a signal of its own; null when no signal is free.
struct MsgPort *CreateMsgPort(void);
void DeleteMsgPort(struct MsgPort *port);
// The oldest message that arrived on the port, taken off it; null when none.
struct Message *GetMsg(struct MsgPort *port);

// A request of `size` bytes (at least an IORequest) replying to `port`; null on failure.
struct IORequest *CreateIORequest(struct MsgPort *port, ULONG size);
void DeleteIORequest(struct IORequest *request);
// 0 when the device is open for the request, else an IOERR_* (io_Error too).
BYTE OpenDevice(CONST_STRPTR name, ULONG unit, struct IORequest *request, ULONG flags);
// Aborts what the request has outstanding, then closes it.
void CloseDevice(struct IORequest *request);
// Starts the request; it comes back to its reply port when done.
void SendIO(struct IORequest *request);
// Starts the request and waits until it is back; returns io_Error.
BYTE DoIO(struct IORequest *request);
// The request when it is back (or was never sent), null while it is outstanding.
struct IORequest *CheckIO(struct IORequest *request);
// Waits until the request is back, takes it off its port and returns io_Error.
BYTE WaitIO(struct IORequest *request);
// Asks an outstanding request to come back at once, with IOERR_ABORTED.
LONG AbortIO(struct IORequest *request);
