// The quote transfer while the window stays alive. TakeQuoteLock waits for
// another program's download to end (an flock on a lock file beside the
// quote file); RunTransfer drives one libcurl transfer from a wait loop that
// wakes at least every PUMP_INTERVAL_MS, so the view repaints
// (MUIM_Application_InputBuffered), the console line shows the bytes
// received, and Escape or a close gadget (the break signal) ends it at once.
#include "transfer.h"

#include <ixemul/stdio.h>
#include <libraries/mui.h>
#include <proto/exec.h>
#include <state/state.h>

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/file.h>

static const char QuoteLockPath[] = "ram:stockquote.csv.lock";

#define PROGRESS_LINE_SIZE 160

static char ProgressLine[PROGRESS_LINE_SIZE];

static void ShowLine(const char *line)
{
    SetAttrs(App, MUIA_Application_Console, line);
}

// Lets the view repaint; true when the user asked to cancel meanwhile.
static bool PumpAndCheckBreak(void)
{
    DoMethod(App, MUIM_Application_InputBuffered);
    return (SetSignal(0, SIGBREAKF_CTRL_C) & SIGBREAKF_CTRL_C) != 0;
}

static double Seconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

FILE *TakeQuoteLock(long maxMs, int *error)
{
    FILE *lock = ixemul_fopen(QuoteLockPath, "ae"); // never emptied, never removed
    if (lock == nullptr) {
        *error = errno;
        return nullptr;
    }
    double start = Seconds();
    bool told = false;
    while (flock(fileno(lock), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        *error = errno;
        if (*error == EWOULDBLOCK && PumpAndCheckBreak())
            *error = ECANCELED;
        else if (*error == EWOULDBLOCK && Seconds() - start > (double)maxMs / 1000.0)
            *error = ETIMEDOUT;
        if (*error != EWOULDBLOCK) {
            fclose(lock);
            return nullptr;
        }
        if (!told) {
            ShowLine("Waiting for another download to end...");
            told = true;
        }
        poll(nullptr, 0, PUMP_INTERVAL_MS);
    }
    return lock;
}

// Closing the lock file lets go of the lock.
void ReleaseQuoteLock(FILE *lock)
{
    if (lock != nullptr)
        fclose(lock);
}

static void ShowProgress(CURL *handle, const char *host)
{
    curl_off_t received = 0, length = -1;
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status == 0 && received == 0)
        snprintf(ProgressLine, sizeof ProgressLine, "Connecting to %s...", host);
    else if (length > 0 && received <= length)
        snprintf(ProgressLine, sizeof ProgressLine, "Receiving quotes: %lld of %lld bytes (%d%%)", (long long)received,
                 (long long)length, (int)(received * 100 / length));
    else
        snprintf(ProgressLine, sizeof ProgressLine, "Receiving quotes: %lld bytes", (long long)received);
    ShowLine(ProgressLine); // an unchanged line reaches no one
}

// The result of the one transfer on `multi`, once it has ended.
static CURLcode FinishedResult(CURLM *multi)
{
    CURLcode result = CURLE_RECV_ERROR;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    return result;
}

// Bytes of the answer so far, its head included.
static curl_off_t BytesReceived(CURL *handle)
{
    curl_off_t body = 0;
    long head = 0;
    curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &body);
    curl_easy_getinfo(handle, CURLINFO_HEADER_SIZE, &head);
    return body + head;
}

// libcurl's own wait in curl_easy_perform wakes only about once a second
// while nothing arrives; this loop wakes often enough for a repaint and an
// at-once cancel, and is still one blocking transfer for its caller. It
// keeps the stall limit itself: libcurl's low-speed check counts whole
// seconds and averages over several, so a few bytes and then silence held
// a limit of one second off for about seven.
CURLcode RunTransfer(CURL *handle, const char *host, long stallMs)
{
    CURLM *multi = curl_multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    if (curl_multi_add_handle(multi, handle) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    CURLcode result = CURLE_RECV_ERROR;
    curl_off_t received = 0;
    double lastByte = Seconds();
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running == 0) {
            result = FinishedResult(multi);
            break;
        }
        if (BytesReceived(handle) != received) {
            received = BytesReceived(handle);
            lastByte = Seconds();
        } else if (Seconds() - lastByte > (double)stallMs / 1000) {
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        ShowProgress(handle, host);
        if (PumpAndCheckBreak()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, PUMP_INTERVAL_MS, nullptr) != CURLM_OK)
            break;
    }
    curl_multi_remove_handle(multi, handle);
    curl_multi_cleanup(multi);
    return result;
}
