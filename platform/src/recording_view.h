// The headless view's record, for the layer's own tests: every call the
// object model made to the view, in order (the first HeadlessLogMax of them;
// the rest are only counted), with per-kind counts.
#pragma once

#include <platform/view.h>

#include <cstddef>
#include <vector>

namespace platform {

const size_t HeadlessLogMax = 100000;

enum class ViewCall { Created, Changed, ListChanged, Disposed, Wait, Request, Beep, OpenConfigWindow, Pump };

struct ViewEvent {
    ViewCall call;
    struct Object *object;
    ULONG attribute;   // Changed
    IPTR value;        // Changed
    ListChange change; // ListChanged
    LONG position;     // ListChanged
    LONG count;        // ListChanged
};

struct HeadlessRecord {
    std::vector<ViewEvent> events;
    size_t dropped = 0;
    size_t counts[9] = {}; // by ViewCall
};

const HeadlessRecord &HeadlessLog();
void ClearHeadlessLog();
// Calls of one kind so far (also those beyond the log).
size_t HeadlessCount(ViewCall call);

} // namespace platform
