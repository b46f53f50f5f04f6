// What an object is, as the model knows it: one kind for each class of the
// layer. Views and tools ask this rather than comparing class names.
#pragma once

struct Object;

namespace platform {

enum class Kind {
    Notify, Area, Application, Window, Aboutmui, Group, Text, String, NList, NListview, Menustrip, Menu, Menuitem, Chart,
};

// The kind of a live object; Notify for null or an object that has gone.
Kind KindOf(struct Object *object);

} // namespace platform
