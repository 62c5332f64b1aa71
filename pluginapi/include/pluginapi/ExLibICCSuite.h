#pragma once
/* The registry through which plug-ins of one host process hand each other values by key. The
 * host keeps one list of entries for the whole process; the newest entry of a key is found
 * first. */

#include "pluginapi/PITypes.h"

#define kExLibICCSuite "Lumak ICC Suite Mach-O"

PI_EXTERN_C_BEGIN

enum { kExLibICCSuiteVersion1 = 1 };

/* Key of the preset hand-off: its value is the address of a slot holding a pointer to a
 * NUL-terminated preset file path. */
enum { KV_2 = PI_FOURCC('K', 'V', '_', '2') };

typedef void (*ExLibICCRegisterProc)(uint32_t key, void* value);
/* Sets *value to null, then to the value of the newest entry of the key; 1 when one was found. */
typedef uint8_t (*ExLibICCLookupProc)(uint32_t key, void** value);
/* Removes the newest entry whose key and value both match. */
typedef void (*ExLibICCRemoveProc)(uint32_t key, void* value);

typedef struct _ExLibICCSuite {
    ExLibICCRegisterProc Register;
    ExLibICCLookupProc Lookup;
    ExLibICCRemoveProc Remove;
} _ExLibICCSuite;

PI_EXTERN_C_END

PI_ASSERT_SLOT(_ExLibICCSuite, Register, Lookup, 1);
PI_ASSERT_SLOT(_ExLibICCSuite, Register, Remove, 2);
PI_ASSERT_SIZE(_ExLibICCSuite, 3 * sizeof(void (*)(void)));
