// NList.mcc: the multi-column list. Entries are words kept unchanged in one
// EntryStore; the list asks its display hook for every row it draws and its
// compare hook whenever it orders entries. Headless, "drawing" a row is one
// display-hook call through List_Draw, in the order a real list draws:
// after a clear and after a format set the title row; after an insert the new
// entry unless the list (or an ancestor) is disabled; when enabled again the
// title and the first ListVisibleRows entries from MUIA_NList_First.
// Entries added at the bottom while the list is disabled or quiet reach the
// view as one run, told before anything else about the list is.
//   MUIA_NList_Title       isg  text, kept by reference (slot 0 of a title request holds this pointer)
//   MUIA_NList_Format      isg  text, copied; columns = comma-separated items (a trailing comma ends the last)
//   MUIA_NList_Columns     ..g  LONG, at least 1
//   MUIA_NList_DisplayHook isg  struct Hook *
//   MUIA_NList_CompareHook isg  struct Hook *
//   MUIA_NList_MarkHook    isg  struct Hook *, asked for one cell's marks (NList_CellMarks)
//   MUIA_NList_Active      isg  LONG, clamped to the entries, MUIV_NList_Active_Off when none
//   MUIA_NList_Entries     ..g  LONG
//   MUIA_NList_DoubleClick ..g  LONG position, an event
//   MUIA_NList_Quiet       isg  BOOL, no drawing while set
//   MUIA_NList_First       isg  LONG
//   MUIM_NList_Clear, MUIM_NList_InsertSingle, MUIM_NList_Insert, MUIM_NList_GetEntry, MUIM_NList_Sort,
//   MUIM_NList_Redraw
// NList_Generation changes with every clear, format, sort, redraw and insert
// above the bottom: what the rows showed before may have changed then.
#include "area.h"
#include "entry_store.h"

#include <mui/NList_mcc.h>
#include <platform/inspect.h>
#include <platform/view.h>

#include <algorithm>
#include <numeric>
#include <string>

namespace platform {
namespace {

// Rows a list shows at once, headless: what a redraw after re-enabling draws.
const LONG ListVisibleRows = 20;
// Column arrays up to this size live on the stack while the hook fills them.
const LONG ListLocalSlots = 32;

struct NListData {
    EntryStore entries;
    CONST_STRPTR title = nullptr;
    std::string format;
    LONG columns = 1;
    struct Hook *displayHook = nullptr;
    struct Hook *compareHook = nullptr;
    struct Hook *markHook = nullptr;
    LONG active = MUIV_NList_Active_Off;
    LONG doubleClick = 0;
    bool quiet = false;
    LONG first = 0;
    ULONG displayCalls = 0;
    LONG pendingAt = 0;    // the run of bottom inserts the view has not heard of yet
    LONG pendingCount = 0;
    unsigned long disabledEpoch = 0; // DisabledEpoch when `disabled` was found
    bool disabled = false;
    ULONG generation = 0; // NList_Generation
};

// One count for all lists, so no two states of any lists share a generation.
ULONG LastGeneration = 0;

void NewGeneration(NListData &data) { data.generation = ++LastGeneration; }

class NListObject : public AreaObject {
public:
    const char *ClassName() const override { return MUIC_NList; }
    Kind GetKind() const override { return Kind::NList; }
    bool IsA(Kind kind) const override { return kind == Kind::NList || AreaObject::IsA(kind); }
    IPTR Dispatch(Msg message) override;
    SetResult Set(ULONG attribute, IPTR &value, bool initial) override;
    bool Get(ULONG attribute, IPTR *storage) override;
    void Reenabled() override;

    NListData data;
};

LONG List_Size(NListObject *list) { return static_cast<LONG>(list->data.entries.size()); }

LONG List_ColumnsOf(const std::string &format)
{
    if (format.empty())
        return 1;
    LONG commas = static_cast<LONG>(std::count(format.begin(), format.end(), ','));
    return format.back() == ',' ? std::max<LONG>(commas, 1) : commas + 1;
}

// One row through the display hook; fills `texts` (up to max) and returns the columns, or -1.
LONG List_Draw(NListObject *list, LONG position, CONST_STRPTR *texts, LONG max)
{
    bool title = position == MUIV_NList_Redraw_Title;
    if (title ? !list->data.title : (position < 0 || position >= List_Size(list)))
        return -1;
    LONG columns = std::max<LONG>(list->data.columns, 1);
    IPTR request = title ? reinterpret_cast<IPTR>(list->data.title) : list->data.entries[position];
    const char *local[ListLocalSlots];
    std::vector<const char *> wide;
    const char **slots = local;
    if (columns + 1 > ListLocalSlots) {
        wide.resize(columns + 1);
        slots = wide.data();
    }
    std::fill(slots, slots + columns + 1, nullptr);
    slots[0] = reinterpret_cast<const char *>(request);
    if (struct Hook *hook = list->data.displayHook) {
        list->data.displayCalls++;
        CallHookPkt(hook, slots, title ? nullptr : reinterpret_cast<APTR>(request));
    } else if (!title) {
        slots[0] = nullptr; // an entry is a plain word, never a text of its own
    }
    // A hook that left slot 0 alone left the entry's value there, which is no text.
    if (!title && reinterpret_cast<IPTR>(slots[0]) == request)
        slots[0] = nullptr;
    for (LONG i = 0; texts && i < std::min(columns, max); ++i)
        texts[i] = slots[i] ? slots[i] : "";
    return columns;
}

void List_DrawTitle(NListObject *list)
{
    if (list->data.displayHook && list->data.title && !list->data.quiet)
        List_Draw(list, MUIV_NList_Redraw_Title, nullptr, 0);
}

void List_DrawVisible(NListObject *list)
{
    if (list->data.quiet)
        return;
    List_DrawTitle(list);
    LONG end = std::min(List_Size(list), list->data.first + ListVisibleRows);
    for (LONG i = std::max<LONG>(list->data.first, 0); i < end && !list->disposed; ++i)
        List_Draw(list, i, nullptr, 0);
}

// The list or an ancestor is disabled, looked up again only after a parent
// link or a disabled state changed somewhere.
bool List_Disabled(NListObject *list)
{
    if (list->data.disabledEpoch != DisabledEpoch) {
        list->data.disabled = EffectivelyDisabled(list);
        list->data.disabledEpoch = DisabledEpoch;
    }
    return list->data.disabled;
}

void List_Flush(NListObject *list)
{
    LONG count = list->data.pendingCount;
    list->data.pendingCount = 0;
    if (count != 0 && list->reported)
        CurrentView()->ListChanged(list, ListChange::Inserted, list->data.pendingAt, count);
}

void List_Report(NListObject *list, ListChange change, LONG position, LONG count)
{
    List_Flush(list);
    if (list->reported)
        CurrentView()->ListChanged(list, change, position, count);
}

LONG List_Compare(NListObject *list, IPTR first, IPTR second)
{
    // The toolkit's order: the first entry is the message, the second the object.
    IPTR result = CallHookPkt(list->data.compareHook, reinterpret_cast<APTR>(second), reinterpret_cast<APTR>(first));
    return static_cast<LONG>(result); // the low 32 bits, signed
}

LONG List_ClampActive(NListObject *list, LONG requested)
{
    LONG size = List_Size(list), current = list->data.active;
    if (size == 0)
        return MUIV_NList_Active_Off;
    switch (requested) {
    case MUIV_NList_Active_Top: return 0;
    case MUIV_NList_Active_Bottom: return size - 1;
    case MUIV_NList_Active_Up: return current < 0 ? 0 : std::max<LONG>(current - 1, 0);
    case MUIV_NList_Active_Down: return current < 0 ? 0 : std::min<LONG>(current + 1, size - 1);
    default: return requested < 0 ? MUIV_NList_Active_Off : std::min<LONG>(requested, size - 1);
    }
}

IPTR List_Clear(NListObject *list)
{
    NewGeneration(list->data);
    // Entries the view has not heard of go unreported.
    LONG count = List_Size(list) - list->data.pendingCount;
    list->data.pendingCount = 0;
    list->data.entries.Clear(); // keeps its storage for the next fill, as tables are refilled whole
    list->data.first = 0;
    List_Report(list, ListChange::Cleared, 0, count);
    if (list->data.active != MUIV_NList_Active_Off)
        SetOne(list, MUIA_NList_Active, static_cast<IPTR>(static_cast<SIPTR>(MUIV_NList_Active_Off)), true);
    if (!list->disposed)
        List_DrawTitle(list);
    return TRUE;
}

// Where an insert at `position` goes (MUIV_NList_Insert_*, or a position).
LONG List_InsertPosition(NListObject *list, IPTR entry, LONG position)
{
    const EntryStore &entries = list->data.entries;
    LONG size = List_Size(list);
    if (position == MUIV_NList_Insert_Active)
        return list->data.active < 0 ? 0 : list->data.active;
    if (position == MUIV_NList_Insert_Sorted && list->data.compareHook) {
        // After every entry that does not sort after it.
        LONG low = 0, high = size;
        while (low < high) {
            LONG middle = low + (high - low) / 2;
            if (List_Compare(list, entry, entries[static_cast<size_t>(middle)]) < 0)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }
    return position < 0 || position > size ? size : position;
}

// `count` entries (none of them null) at `at`, in their order.
IPTR List_Place(NListObject *list, const IPTR *added, LONG count, LONG at)
{
    EntryStore &entries = list->data.entries;
    LONG size = List_Size(list);
    if (at < size) // the rows from `at` on show other entries now
        NewGeneration(list->data);
    // The common case: a table filled from the top.
    bool placed = at == size && count == 1 ? entries.PushBack(added[0])
                                           : entries.Insert(static_cast<size_t>(at), added, static_cast<size_t>(count));
    if (!placed)
        return FALSE;
    bool shown = !list->data.quiet && !List_Disabled(list);
    NListData &data = list->data;
    if (!shown && at == size && (data.pendingCount == 0 || data.pendingAt + data.pendingCount == at)) {
        if (data.pendingCount == 0)
            data.pendingAt = at;
        data.pendingCount += count;
    } else {
        List_Report(list, ListChange::Inserted, at, count);
    }
    // The active entry stays the same entry, so its position moves on.
    if (list->data.active != MUIV_NList_Active_Off && at <= list->data.active)
        SetOne(list, MUIA_NList_Active, static_cast<IPTR>(list->data.active + count), true);
    for (LONG k = 0; shown && k < count && !list->disposed && list->data.displayHook; ++k)
        List_Draw(list, at + k, nullptr, 0);
    return TRUE;
}

IPTR List_InsertSingle(NListObject *list, IPTR entry, LONG position)
{
    if (entry == 0)
        return FALSE; // the toolkit never stores a null entry
    return List_Place(list, &entry, 1, List_InsertPosition(list, entry, position));
}

// The entries of an array (up to a null one when count is -1); null entries
// are left out, and sorted ones go one by one to their places.
IPTR List_Insert(NListObject *list, const IPTR *added, LONG count, LONG position)
{
    if (added == nullptr)
        return FALSE;
    if (count < 0)
        for (count = 0; added[count] != 0; ++count) {
        }
    bool sorted = position == MUIV_NList_Insert_Sorted && list->data.compareHook;
    LONG at = List_InsertPosition(list, 0, sorted ? MUIV_NList_Insert_Bottom : position);
    bool all = true;
    for (LONG k = 0; k < count;) {
        if (added[k] == 0) {
            ++k;
            continue;
        }
        LONG run = 1;
        while (!sorted && k + run < count && added[k + run] != 0)
            ++run;
        LONG place = sorted ? List_InsertPosition(list, added[k], position) : at;
        if (List_Place(list, added + k, run, place) == FALSE) {
            all = false;
            break;
        }
        at = place + run;
        k += run;
    }
    return all;
}

IPTR List_GetEntry(NListObject *list, LONG position, APTR *entry)
{
    if (position == -1) // the active entry, as the toolkit's MUIV_NList_GetEntry_Active
        position = list->data.active;
    IPTR found = position >= 0 && position < List_Size(list) ? list->data.entries[position] : 0;
    if (entry)
        *entry = reinterpret_cast<APTR>(found);
    return found;
}

IPTR List_Sort(NListObject *list)
{
    NewGeneration(list->data);
    EntryStore &entries = list->data.entries;
    if (!list->data.compareHook || entries.size() < 2)
        return FALSE;
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return List_Compare(list, entries[a], entries[b]) < 0; });
    std::vector<IPTR> sorted(entries.size());
    LONG newActive = list->data.active;
    for (size_t i = 0; i < order.size(); ++i) {
        sorted[i] = entries[order[i]];
        if (static_cast<LONG>(order[i]) == list->data.active)
            newActive = static_cast<LONG>(i);
    }
    IPTR *words = entries.Words();
    if (words == nullptr)
        return FALSE;
    std::copy(sorted.begin(), sorted.end(), words);
    List_Report(list, ListChange::Sorted, 0, List_Size(list));
    if (newActive != list->data.active)
        SetOne(list, MUIA_NList_Active, static_cast<IPTR>(newActive), true);
    if (!list->disposed && !List_Disabled(list))
        List_DrawVisible(list);
    return TRUE;
}

IPTR List_Redraw(NListObject *list, LONG position)
{
    NewGeneration(list->data);
    if (position == MUIV_NList_Redraw_All) {
        List_Report(list, ListChange::Redraw, MUIV_NList_Redraw_All, List_Size(list));
        List_DrawVisible(list);
    } else if (position == MUIV_NList_Redraw_Title) {
        List_Report(list, ListChange::Redraw, MUIV_NList_Redraw_Title, 1);
        List_DrawTitle(list);
    } else if (position >= 0 && position < List_Size(list)) {
        List_Report(list, ListChange::Redraw, position, 1);
        if (list->data.displayHook && !list->data.quiet)
            List_Draw(list, position, nullptr, 0);
    }
    return TRUE;
}

SetResult List_SetFormat(NListObject *list, IPTR &value, bool initial)
{
    NewGeneration(list->data);
    const char *text = reinterpret_cast<const char *>(value);
    std::string next = text ? text : "";
    bool same = next == list->data.format;
    list->data.format.swap(next);
    list->data.columns = List_ColumnsOf(list->data.format);
    value = reinterpret_cast<IPTR>(list->data.format.c_str());
    // A new format always redraws the title row, even when the text is the same.
    if (!initial)
        List_DrawTitle(list);
    return same ? SetResult::Same : SetResult::Changed;
}

template <class T> SetResult Store(T &field, T value)
{
    if (field == value)
        return SetResult::Same;
    field = value;
    return SetResult::Changed;
}

IPTR NListObject::Dispatch(Msg message)
{
    switch (message[0]) {
    case MUIM_NList_Clear:
        return List_Clear(this);
    case MUIM_NList_InsertSingle:
        return List_InsertSingle(this, message[1], static_cast<LONG>(message[2]));
    case MUIM_NList_Insert:
        return List_Insert(this, reinterpret_cast<const IPTR *>(message[1]), static_cast<LONG>(message[2]),
                           static_cast<LONG>(message[3]));
    case MUIM_NList_GetEntry:
        return List_GetEntry(this, static_cast<LONG>(message[1]), reinterpret_cast<APTR *>(message[2]));
    case MUIM_NList_Sort:
        return List_Sort(this);
    case MUIM_NList_Redraw:
        return List_Redraw(this, static_cast<LONG>(message[1]));
    default:
        return AreaObject::Dispatch(message);
    }
}

SetResult NListObject::Set(ULONG attribute, IPTR &value, bool initial)
{
    List_Flush(this); // the view hears of the entries before any change that may concern them
    switch (attribute) {
    case MUIA_NList_Title: {
        SetResult result = Store(data.title, reinterpret_cast<CONST_STRPTR>(value));
        if (result == SetResult::Changed && !initial)
            List_DrawTitle(this);
        return result;
    }
    case MUIA_NList_Format:
        return List_SetFormat(this, value, initial);
    case MUIA_NList_DisplayHook:
        return Store(data.displayHook, reinterpret_cast<struct Hook *>(value));
    case MUIA_NList_CompareHook:
        return Store(data.compareHook, reinterpret_cast<struct Hook *>(value));
    case MUIA_NList_MarkHook:
        return Store(data.markHook, reinterpret_cast<struct Hook *>(value));
    case MUIA_NList_Active: {
        LONG active = List_ClampActive(this, static_cast<LONG>(value));
        value = static_cast<IPTR>(static_cast<SIPTR>(active));
        return Store(data.active, active);
    }
    case MUIA_NList_DoubleClick:
        data.doubleClick = static_cast<LONG>(value);
        value = static_cast<IPTR>(static_cast<SIPTR>(data.doubleClick));
        return SetResult::Changed; // an event: every double click counts
    case MUIA_NList_Quiet: {
        bool was = data.quiet;
        SetResult result = Store(data.quiet, value != 0);
        value = data.quiet;
        if (was && !data.quiet && !initial && !List_Disabled(this))
            List_DrawVisible(this);
        return result;
    }
    case MUIA_NList_First:
        return Store(data.first, std::max<LONG>(static_cast<LONG>(value), 0));
    default:
        return AreaObject::Set(attribute, value, initial);
    }
}

bool NListObject::Get(ULONG attribute, IPTR *storage)
{
    switch (attribute) {
    case MUIA_NList_Title: *storage = reinterpret_cast<IPTR>(data.title); return true;
    case MUIA_NList_Format: *storage = reinterpret_cast<IPTR>(data.format.c_str()); return true;
    case MUIA_NList_Columns: *storage = static_cast<IPTR>(data.columns); return true;
    case MUIA_NList_DisplayHook: *storage = reinterpret_cast<IPTR>(data.displayHook); return true;
    case MUIA_NList_CompareHook: *storage = reinterpret_cast<IPTR>(data.compareHook); return true;
    case MUIA_NList_MarkHook: *storage = reinterpret_cast<IPTR>(data.markHook); return true;
    case MUIA_NList_Active: *storage = static_cast<IPTR>(static_cast<SIPTR>(data.active)); return true;
    case MUIA_NList_Entries: *storage = static_cast<IPTR>(List_Size(this)); return true;
    case MUIA_NList_DoubleClick: *storage = static_cast<IPTR>(static_cast<SIPTR>(data.doubleClick)); return true;
    case MUIA_NList_Quiet: *storage = data.quiet; return true;
    case MUIA_NList_First: *storage = static_cast<IPTR>(data.first); return true;
    default: return AreaObject::Get(attribute, storage);
    }
}

void NListObject::Reenabled()
{
    List_Report(this, ListChange::Redraw, MUIV_NList_Redraw_All, List_Size(this));
    List_DrawVisible(this);
}

NListObject *AsList(Object *object)
{
    return IsLive(object) && object->IsA(Kind::NList) ? static_cast<NListObject *>(object) : nullptr;
}

} // namespace

Object *MakeNList() { return new NListObject; }

Object *List_Of(Object *object)
{
    if (!object)
        return nullptr;
    if (object->IsA(Kind::NList))
        return object;
    if (object->IsA(Kind::NListview) && !object->family.children.empty()
        && object->family.children[0]->IsA(Kind::NList))
        return object->family.children[0];
    return nullptr;
}

} // namespace platform

using namespace platform;

LONG NList_DisplayRow(struct Object *object, LONG position, CONST_STRPTR *texts, LONG max)
{
    NListObject *list = AsList(object);
    if (!list)
        return -1;
    EnterFiring();
    LONG columns = List_Draw(list, position, texts, max);
    LeaveFiring();
    return columns;
}

ULONG NList_CellMarks(struct Object *object, LONG position, LONG column)
{
    NListObject *list = AsList(object);
    if (!list || !list->data.markHook || position < 0 || position >= List_Size(list) || column < 0)
        return 0;
    EnterFiring();
    IPTR marks = CallHookPkt(list->data.markHook, &column, reinterpret_cast<APTR>(list->data.entries[position]));
    LeaveFiring();
    return static_cast<ULONG>(marks);
}

ULONG NList_Generation(struct Object *object)
{
    NListObject *list = AsList(object);
    if (!list)
        return 0;
    if (list->data.generation == 0)
        NewGeneration(list->data);
    return list->data.generation;
}

ULONG NList_DisplayCalls(struct Object *object)
{
    NListObject *list = AsList(object);
    return list ? list->data.displayCalls : 0;
}
