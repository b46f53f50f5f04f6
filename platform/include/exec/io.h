// exec's messages, message ports and I/O requests: what a device and the task
// that uses it pass between them. A request sent with SendIO comes back as a
// message on its reply port, whose signal is raised; Wait on that signal, then
// WaitIO (or GetMsg) takes it. The layouts are this layer's own.
#pragma once

#include <exec/types.h>

// mn_Type: a message on its way, and one that has come back to its reply port.
#define NT_MESSAGE 5
#define NT_REPLYMSG 7

struct MsgPort;

struct Message {
    struct Message *mn_Succ;     // the next message on the same port
    struct MsgPort *mn_ReplyPort; // where the message goes back to
    UWORD mn_Length;
    UBYTE mn_Type;               // NT_MESSAGE while out, NT_REPLYMSG once back
};

struct MsgPort {
    struct Message *mp_First; // messages that arrived, oldest first
    struct Message *mp_Last;
    BYTE mp_SigBit;           // the signal raised when a message arrives
};

struct Device {
    CONST_STRPTR dd_Name;
};

struct IORequest {
    struct Message io_Message;
    struct Device *io_Device; // set by OpenDevice
    ULONG io_Unit;
    UWORD io_Command;
    UBYTE io_Flags;
    BYTE io_Error;            // 0, or an IOERR_* once the request is back
};

#define CMD_INVALID 0
#define CMD_RESET 1

#define IOF_QUICK 1

#define IOERR_OPENFAIL (-1)
#define IOERR_ABORTED (-2)
#define IOERR_NOCMD (-3)
#define IOERR_BADLENGTH (-4)
