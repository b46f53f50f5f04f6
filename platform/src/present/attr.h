// The presentation layer reads the model through GetAttr only: an attribute
// as the model keeps it, 0 (or null) for an object that has none.
#pragma once

#include <proto/intuition.h>

namespace platform::present {

inline IPTR Attr(struct Object *object, ULONG attribute)
{
    IPTR value = 0;
    if (object)
        GetAttr(attribute, object, &value);
    return value;
}

inline CONST_STRPTR TextAttr(struct Object *object, ULONG attribute)
{
    return reinterpret_cast<CONST_STRPTR>(Attr(object, attribute));
}

} // namespace platform::present
