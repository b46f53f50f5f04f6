// Basic machine types of the platform, and the tag lists that carry attributes.
// Every argument of DoMethod, SetAttrs and MUI_NewObject travels as one
// pointer-wide word (IPTR); ToIptr packs ints, enums and pointers into such a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

typedef uintptr_t IPTR;
typedef intptr_t SIPTR;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t UWORD;
typedef int16_t WORD;
typedef uint8_t UBYTE;
typedef int8_t BYTE;
typedef int16_t BOOL;
typedef char *STRPTR;
typedef const char *CONST_STRPTR;
typedef void *APTR;
typedef ULONG Tag;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Tag lists: pairs of words; the first word of a pair is the attribute.
#define TAG_DONE 0UL
#define TAG_END 0UL
#define TAG_IGNORE 1UL
#define TAG_MORE 2UL
#define TAG_SKIP 3UL
#define TAG_USER 0x80000000UL

struct TagItem {
    IPTR ti_Tag;
    IPTR ti_Data;
};

// Opaque toolkit object; the layer keeps its insides.
struct Object;

// A method message: the method identifier, then its arguments, one word each.
typedef IPTR *Msg;

template <class T> inline IPTR ToIptr(T value)
{
    static_assert(!std::is_floating_point_v<T>, "a float cannot travel in a tag or method word");
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<IPTR>(value);
    else if constexpr (std::is_null_pointer_v<T>)
        return 0;
    else if constexpr (std::is_enum_v<T>)
        return static_cast<IPTR>(static_cast<SIPTR>(value));
    else if constexpr (std::is_signed_v<T>)
        return static_cast<IPTR>(static_cast<SIPTR>(value)); // sign-extends negatives
    else
        return static_cast<IPTR>(value);
}
