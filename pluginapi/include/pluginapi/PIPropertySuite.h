#pragma once
/* Properties of the host and the document, asked for by signature and key: through the filter
 * record's property procedures or the property suite of the basic suite. */

#include "pluginapi/PITypes.h"

#define kPIPropertySuite "Photoshop Property Suite for Plug-ins"

PI_EXTERN_C_BEGIN

enum { kPIPropertySuiteVersion1 = 1 };

enum {
    kPhotoshopSignature = PI_FOURCC('8', 'B', 'I', 'M'),
    propVersion = PI_FOURCC('v', 'e', 'r', 's'),       /* major << 16 | minor << 8 | fix */
    propUnicodeName = PI_FOURCC('u', 'n', 'n', 'm')    /* the document's name, UTF-16 in a handle */
};

/* A simple property comes back in `simpleProperty`; a complex one as a new handle that the caller
 * disposes. */
typedef OSErr (*GetPropertyProc)(PIFourCharCode signature, PIFourCharCode key, int32_t index,
                                 intptr_t* simpleProperty, Handle* complexProperty);
typedef OSErr (*SetPropertyProc)(PIFourCharCode signature, PIFourCharCode key, int32_t index,
                                 intptr_t simpleProperty, Handle complexProperty);

typedef struct PSPropertySuite1 {
    GetPropertyProc GetProperty;
    SetPropertyProc SetProperty;
} PSPropertySuite1;

PI_EXTERN_C_END

PI_ASSERT_SLOT(PSPropertySuite1, GetProperty, SetProperty, 1);
PI_ASSERT_SIZE(PSPropertySuite1, 2 * sizeof(void (*)(void)));
