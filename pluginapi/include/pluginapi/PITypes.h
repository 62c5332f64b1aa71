#pragma once
/* The basic types of the host plug-in interface. Every header of this folder is a C-compatible
 * boundary between the host and the plug-ins: plain structs, fixed-width integers and
 * function-pointer tables with C linkage. The host and every plug-in are built from these
 * headers, so the layout is ours; the static assertions keep it from drifting. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define PI_EXTERN_C_BEGIN extern "C" {
#define PI_EXTERN_C_END }
#define PI_STATIC_ASSERT(condition, message) static_assert(condition, message)
/* C++ code relies on VRect and VPoint starting at zero; C sees the same plain fields. */
#define PI_DEFAULT_ZERO = 0
#else
#define PI_EXTERN_C_BEGIN
#define PI_EXTERN_C_END
#define PI_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#define PI_DEFAULT_ZERO
#endif

/* Marks the functions a plug-in module exports (its entry points); everything else of a module
 * stays hidden. */
#define PI_EXPORT __attribute__((visibility("default")))

/* The numeric offsets of the layout assertions are those of the 64-bit ABIs we build for (LP64). */
#if UINTPTR_MAX == UINT64_MAX
#define PI_LP64 1
#else
#define PI_LP64 0
#endif

#define PI_ASSERT_SIZE(type, size) PI_STATIC_ASSERT(sizeof(type) == (size), #type " changed size")
#define PI_ASSERT_OFFSET(type, field, offset) \
    PI_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " moved")
/* Slot `index` (from 0) of a procedure table whose first procedure is `first`. */
#define PI_ASSERT_SLOT(type, first, field, index) \
    PI_STATIC_ASSERT(offsetof(type, field) == offsetof(type, first) + (index) * sizeof(void (*)(void)), \
                     #type "." #field " is not in slot " #index)

/* A four-character code: the four ASCII characters, most significant byte first. */
#define PI_FOURCC(a, b, c, d) \
    (((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | ((uint32_t)(uint8_t)(c) << 8) | \
     (uint32_t)(uint8_t)(d))

PI_EXTERN_C_BEGIN

typedef int16_t OSErr;      /* result of the host's procedures: 0 or an error code */
typedef int32_t Fixed;      /* 16.16 fixed point */
typedef uint32_t PIFourCharCode;
typedef uint8_t PIBoolean;  /* one byte on both sides of the boundary, 0 false */
typedef char* Ptr;

/* The one handle type of the process, made and disposed by the host's handle procedures. */
typedef struct PIHandleRecord* Handle;

/* The plug-in reference the host hands to a plug-in and takes back in its suites. */
typedef struct SPPlugin* SPPluginRef;

PI_EXTERN_C_END

/* The geometry types stay outside the C linkage block: in C++ they carry comparison operators. */

/* Rectangles exclude their bottom and right edges. */
typedef struct VRect {
    int32_t top PI_DEFAULT_ZERO;
    int32_t left PI_DEFAULT_ZERO;
    int32_t bottom PI_DEFAULT_ZERO;
    int32_t right PI_DEFAULT_ZERO;
#ifdef __cplusplus
    friend bool operator==(const VRect&, const VRect&) = default;
#endif
} VRect;

/* Vertical first. */
typedef struct VPoint {
    int32_t v PI_DEFAULT_ZERO;
    int32_t h PI_DEFAULT_ZERO;
#ifdef __cplusplus
    friend bool operator==(const VPoint&, const VPoint&) = default;
#endif
} VPoint;

/* The 16-bit rectangle of the filter record's requests. It and the 16-bit point stay trivial, so
 * that a host may clear a whole filter record as raw memory. */
typedef struct PIRect16 {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
#ifdef __cplusplus
    friend bool operator==(const PIRect16&, const PIRect16&) = default;
#endif
} PIRect16;

typedef struct PIPoint16 {
    int16_t v;
    int16_t h;
#ifdef __cplusplus
    friend bool operator==(const PIPoint16&, const PIPoint16&) = default;
#endif
} PIPoint16;

/* 16 bits per component, 65535 full. */
typedef struct PIRGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
} PIRGBColor;

PI_ASSERT_SIZE(OSErr, 2);
PI_ASSERT_SIZE(PIBoolean, 1);
PI_ASSERT_SIZE(VRect, 16);
PI_ASSERT_OFFSET(VRect, top, 0);
PI_ASSERT_OFFSET(VRect, left, 4);
PI_ASSERT_OFFSET(VRect, bottom, 8);
PI_ASSERT_OFFSET(VRect, right, 12);
PI_ASSERT_SIZE(VPoint, 8);
PI_ASSERT_OFFSET(VPoint, v, 0);
PI_ASSERT_OFFSET(VPoint, h, 4);
PI_ASSERT_SIZE(PIRect16, 8);
PI_ASSERT_OFFSET(PIRect16, top, 0);
PI_ASSERT_OFFSET(PIRect16, left, 2);
PI_ASSERT_OFFSET(PIRect16, bottom, 4);
PI_ASSERT_OFFSET(PIRect16, right, 6);
PI_ASSERT_SIZE(PIPoint16, 4);
PI_ASSERT_OFFSET(PIPoint16, v, 0);
PI_ASSERT_OFFSET(PIPoint16, h, 2);
PI_ASSERT_SIZE(PIRGBColor, 6);

#ifdef __cplusplus
/* PIFourCC("8BFM") == 0x3842464D */
constexpr uint32_t PIFourCC(const char (&code)[5])
{
    return PI_FOURCC(code[0], code[1], code[2], code[3]);
}
#endif
