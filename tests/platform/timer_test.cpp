// timer.device and the message ports behind it: a request comes back once its
// time has passed (in the device's seconds, shortened here to a millisecond),
// earlier ones first, an aborted one at once with IOERR_ABORTED; Wait returns
// the port's signal and the headless view sleeps for a timer a script waits
// for; the descriptor the views watch is quiet once what was due is taken.
#include "fixture.h"
#include "recording_view.h"

#include <devices/timer.h>

#include <chrono>

#include <poll.h>

using namespace fixture;
using platform::InputSignal;
using platform::SignalFd;
using platform::SignalsArrived;

namespace {

// Sends requests to timer.device with its second shortened, so a wait written in seconds costs
// about as many real milliseconds. The fixture opens two requests that share one reply port, so a
// single signal bit stands for either of them. A test fills and sends a request through Send, then
// learns of its return by Wait, WaitIO, GetMsg or poll. Wait takes only the signal and leaves the
// reply on the port, while WaitIO takes the reply as well.
const ULONG MillisecondSecond = 1000; // one device second lasts a millisecond

class Timer : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        Platform_SetTimerSecond(MillisecondSecond);
        port = CreateMsgPort();
        ASSERT_NE(port, nullptr);
        // The loop variable is a reference to the pointer, so each new request lands in the member
        // array, where the tests and TearDown find it.
        for (struct timerequest *&request : requests) {
            request = reinterpret_cast<struct timerequest *>(CreateIORequest(port, sizeof(struct timerequest)));
            ASSERT_NE(request, nullptr);
            ASSERT_EQ(OpenDevice(TIMERNAME, UNIT_VBLANK, &request->tr_node, 0), 0);
        }
    }
    void TearDown() override
    {
        // Both requests go before the port, because each was created with it as its reply port.
        for (struct timerequest *request : requests) {
            CloseDevice(&request->tr_node);
            DeleteIORequest(&request->tr_node);
        }
        DeleteMsgPort(port);
        PlatformTest::TearDown();
    }

    void Send(struct timerequest *request, ULONG seconds)
    {
        // The command and time are filled in at each send, because a request may last have carried
        // another command, such as TR_GETSYSTIME. SendIO returns without waiting for the reply.
        request->tr_node.io_Command = TR_ADDREQUEST;
        request->tr_time = {seconds, 0};
        SendIO(&request->tr_node);
    }
    // Turns the port's bit number into the mask that Wait and SetSignal use: bit 16 gives 0x10000.
    ULONG Signal() const { return 1UL << port->mp_SigBit; }

    struct MsgPort *port = nullptr;
    struct timerequest *requests[2] = {};
};

TEST_F(Timer, RequestComesBackToItsPortOnceItsTimeHasPassed)
{
    auto start = std::chrono::steady_clock::now();
    Send(requests[0], 30);
    EXPECT_EQ(CheckIO(&requests[0]->tr_node), nullptr) << "outstanding";
    EXPECT_EQ(Wait(Signal()), Signal());
    // 30 device seconds are 30 ms here. Only the lower bound is tested, since a busy machine may
    // wake the program late.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(CheckIO(&requests[0]->tr_node), &requests[0]->tr_node);
    EXPECT_EQ(GetMsg(port), &requests[0]->tr_node.io_Message);
    EXPECT_EQ(GetMsg(port), nullptr);
    EXPECT_EQ(requests[0]->tr_node.io_Error, 0);
    EXPECT_EQ(SetSignal(0, 0) & Signal(), 0u) << "Wait took the signal";
}

TEST_F(Timer, EarlierRequestsComeBackFirstAndAnAbortedOneAtOnce)
{
    // The later request is sent first, so the order of return must come from the due times: 10000
    // lasts ten real seconds, 5 lasts 5 ms.
    Send(requests[0], 10000);
    Send(requests[1], 5);
    EXPECT_EQ(WaitIO(&requests[1]->tr_node), 0);
    EXPECT_EQ(CheckIO(&requests[0]->tr_node), nullptr) << "the later one is still out";
    AbortIO(&requests[0]->tr_node);
    EXPECT_EQ(WaitIO(&requests[0]->tr_node), IOERR_ABORTED);
    EXPECT_EQ(GetMsg(port), nullptr) << "WaitIO took both off the port";
    EXPECT_EQ(SetSignal(0, 0) & Signal(), 0u) << "an empty port leaves its signal down";
}

TEST_F(Timer, ClockCountsInTheDevicesSeconds)
{
    requests[0]->tr_node.io_Command = TR_GETSYSTIME;
    ASSERT_EQ(DoIO(&requests[0]->tr_node), 0);
    // Copied out, because the second reading overwrites tr_time in the same request.
    struct TimeVal before = requests[0]->tr_time;
    Send(requests[1], 50);
    WaitIO(&requests[1]->tr_node);
    requests[0]->tr_node.io_Command = TR_GETSYSTIME;
    DoIO(&requests[0]->tr_node);
    EXPECT_GE(requests[0]->tr_time.tv_secs - before.tv_secs, 49u) << "50 device seconds passed, or nearly";
}

TEST_F(Timer, DeviceRefusesWhatItDoesNotKnow)
{
    struct timerequest *request = reinterpret_cast<struct timerequest *>(CreateIORequest(port, sizeof *request));
    EXPECT_EQ(OpenDevice("serial.device", 0, &request->tr_node, 0), IOERR_OPENFAIL);
    EXPECT_EQ(OpenDevice(TIMERNAME, 7, &request->tr_node, 0), IOERR_OPENFAIL);
    // A bare IORequest has no room for tr_time, so opening the timer with it must fail on its
    // length.
    struct IORequest *small = CreateIORequest(port, sizeof(struct IORequest));
    EXPECT_EQ(OpenDevice(TIMERNAME, UNIT_MICROHZ, small, 0), IOERR_BADLENGTH);
    ASSERT_EQ(OpenDevice(TIMERNAME, UNIT_MICROHZ, &request->tr_node, 0), 0);
    request->tr_node.io_Command = CMD_RESET;
    EXPECT_EQ(DoIO(&request->tr_node), IOERR_NOCMD);
    CloseDevice(&request->tr_node);
    DeleteIORequest(&request->tr_node);
    DeleteIORequest(small);
}

// The main loop's wait: the input signal and the timer's together.
TEST_F(Timer, HeadlessWaitSleepsForTheTimerAScriptWaitsFor)
{
    Input_SetIdleHandler([](APTR) {}, nullptr); // a step that queues nothing
    Send(requests[0], 20);
    ULONG arrived = Wait(InputSignal | Signal());
    EXPECT_EQ(arrived, Signal());
    EXPECT_NE(CheckIO(&requests[0]->tr_node), nullptr);
    WaitIO(&requests[0]->tr_node);

    Input_Click(nullptr); // input queued: Wait gives the input signal without sleeping
    // 100 real seconds: if Wait slept despite the queued click, the test would visibly stall.
    Send(requests[0], 100000);
    EXPECT_EQ(Wait(InputSignal | Signal()), InputSignal);
    Input_Flush();
}

TEST_F(Timer, DescriptorIsQuietOnceWhatWasDueIsTaken)
{
    int fd = SignalFd();
    ASSERT_GE(fd, 0);
    struct pollfd watch = {fd, POLLIN, 0};
    EXPECT_EQ(poll(&watch, 1, 0), 0) << "nothing is out";
    Send(requests[0], 5);
    // The poll timeout is in real milliseconds, so 5000 is a generous limit for a request due
    // after 5 ms.
    EXPECT_EQ(poll(&watch, 1, 5000), 1) << "readable when due";
    // Taking the signal is enough to quiet the descriptor; the reply itself stays on the port
    // until WaitIO below.
    EXPECT_TRUE(SignalsArrived(Signal()));
    EXPECT_EQ(poll(&watch, 1, 0), 0) << "a view watching it does not spin";
    WaitIO(&requests[0]->tr_node);
}

TEST_F(Timer, SignalsAreTheProgramsOwnAndComeBackWhenFreed)
{
    ULONG taken = 0;
    // AllocSignal(-1) hands out any free bit and gives a negative number when none is left, which
    // ends the loop.
    for (BYTE bit; (bit = AllocSignal(-1)) >= 0;)
        taken |= 1UL << bit;
    EXPECT_EQ(taken & (SIGBREAKF_CTRL_C | InputSignal), 0u) << "the system's signals are never handed out";
    EXPECT_EQ(CreateMsgPort(), nullptr) << "no signal left for a port";
    // With all other bits taken, 16 is the only one the new port can get.
    FreeSignal(16);
    struct MsgPort *second = CreateMsgPort();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mp_SigBit, 16);
    DeleteMsgPort(second);
}

} // namespace
