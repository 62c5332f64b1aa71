#pragma once
/* The basic suite through which a plug-in acquires every other suite by name and version, the
 * message an automation plug-in receives, and the two small SP suites about plug-in files. */

#include "pluginapi/PIActions.h"
#include "pluginapi/PITypes.h"

#define kSPPluginsSuite "SP Plug-ins Suite"
#define kSPAccessSuite "SP Access Suite"

/* Callers and selectors of the automation entry. */
#define kSPAccessCaller "SP Access"
#define kSPAccessReloadSelector "Reload"
#define kSPAccessUnloadSelector "Unload"
#define kSPInterfaceCaller "SP Interface"
#define kSPInterfaceAboutSelector "About"
#define kSPInterfaceStartupSelector "Startup"
#define kSPInterfaceShutdownSelector "Shutdown"
#define kPSPhotoshopCaller "PS Photoshop"
#define kPSDoIt "Do It"

PI_EXTERN_C_BEGIN

enum {
    kSPPluginsSuiteVersion4 = 4,
    kSPAccessSuiteVersion3 = 3
};

typedef int32_t SPErr;

/* ---- Basic suite ---- */

/* Answers 0 and the table, or kSPSuiteNotFoundError. */
typedef SPErr (*SPAcquireSuiteProc)(const char* name, int32_t version, const void** suite);
typedef SPErr (*SPReleaseSuiteProc)(const char* name, int32_t version);
typedef PIBoolean (*SPIsEqualProc)(const char* a, const char* b);
typedef SPErr (*SPAllocateBlockProc)(size_t size, void** block);
typedef SPErr (*SPFreeBlockProc)(void* block);
typedef SPErr (*SPReallocateBlockProc)(void* block, size_t newSize, void** newBlock);
typedef SPErr (*SPUndefinedProc)(void);

typedef struct SPBasicSuite {
    SPAcquireSuiteProc AcquireSuite;
    SPReleaseSuiteProc ReleaseSuite;
    SPIsEqualProc IsEqual;
    SPAllocateBlockProc AllocateBlock;
    SPFreeBlockProc FreeBlock;
    SPReallocateBlockProc ReallocateBlock;
    SPUndefinedProc Undefined;
} SPBasicSuite;

/* ---- Plug-ins and access suites: only the slots the system uses are filled. ---- */

typedef struct SPAccess* SPAccessRef;
typedef void (*SPPlaceholderProc)(void);

/* The location of a plug-in's bundle: a NUL-terminated absolute path. */
typedef struct SPFileSpecification {
    char path[4096];
} SPFileSpecification;

/* Platform information about an access; a host without any zero-fills it. */
typedef struct SPAccessInfo {
    uint8_t platformInfo[20];
} SPAccessInfo;

typedef SPErr (*SPGetPluginFileSpecificationProc)(SPPluginRef plugin, SPFileSpecification* fileSpec);
typedef SPErr (*SPGetPluginAccessProc)(SPPluginRef plugin, SPAccessRef* access);
typedef SPErr (*SPGetAccessInfoProc)(SPAccessRef access, SPAccessInfo* info);

typedef struct SPPluginsSuite {
    SPPlaceholderProc unused0To7[8];
    SPGetPluginFileSpecificationProc GetPluginFileSpecification;
} SPPluginsSuite;

typedef struct SPAccessSuite {
    SPPlaceholderProc unused0To1[2];
    SPGetPluginAccessProc GetPluginAccess;
    SPPlaceholderProc unused3To5[3];
    SPGetAccessInfoProc GetAccessInfo;
} SPAccessSuite;

/* ---- Automation plug-ins ---- */

enum { kSPMessageDataChecksum = PI_FOURCC('S', 'P', 'C', 'k') };

/* What every message of the SP interface starts with. */
typedef struct SPMessageData {
    int32_t checksum;            /* kSPMessageDataChecksum */
    SPPluginRef self;            /* the plug-in reference of this plug-in */
    void* globals;
    const SPBasicSuite* basic;
} SPMessageData;

typedef struct PIActionParameters {
    int32_t playInfo;            /* plugInDialogDisplay or plugInDialogSilent */
    int32_t recordInfo;
    PIActionDescriptor descriptor;
} PIActionParameters;

typedef struct PSActionsPlugInMessage {
    SPMessageData d;
    PIActionParameters* actionParameters;
} PSActionsPlugInMessage;

/* The automation entry: answers 0 or an error code. `message` is a PSActionsPlugInMessage. */
typedef int32_t (*AutoPluginMainProc)(const char* caller, const char* selector, void* message);

PI_EXTERN_C_END

PI_ASSERT_SLOT(SPBasicSuite, AcquireSuite, ReleaseSuite, 1);
PI_ASSERT_SLOT(SPBasicSuite, AcquireSuite, IsEqual, 2);
PI_ASSERT_SLOT(SPBasicSuite, AcquireSuite, AllocateBlock, 3);
PI_ASSERT_SLOT(SPBasicSuite, AcquireSuite, FreeBlock, 4);
PI_ASSERT_SLOT(SPBasicSuite, AcquireSuite, ReallocateBlock, 5);
PI_ASSERT_SLOT(SPBasicSuite, AcquireSuite, Undefined, 6);
PI_ASSERT_SIZE(SPBasicSuite, 7 * sizeof(void (*)(void)));

PI_ASSERT_SLOT(SPPluginsSuite, unused0To7, GetPluginFileSpecification, 8);
PI_ASSERT_SIZE(SPPluginsSuite, 9 * sizeof(void (*)(void)));
PI_ASSERT_SLOT(SPAccessSuite, unused0To1, GetPluginAccess, 2);
PI_ASSERT_SLOT(SPAccessSuite, unused0To1, GetAccessInfo, 6);
PI_ASSERT_SIZE(SPAccessSuite, 7 * sizeof(void (*)(void)));
PI_ASSERT_SIZE(SPFileSpecification, 4096);
PI_ASSERT_SIZE(SPAccessInfo, 20);

#if PI_LP64
PI_ASSERT_OFFSET(SPMessageData, checksum, 0);
PI_ASSERT_OFFSET(SPMessageData, self, 8);
PI_ASSERT_OFFSET(SPMessageData, globals, 16);
PI_ASSERT_OFFSET(SPMessageData, basic, 24);
PI_ASSERT_SIZE(SPMessageData, 32);
PI_ASSERT_OFFSET(PIActionParameters, playInfo, 0);
PI_ASSERT_OFFSET(PIActionParameters, recordInfo, 4);
PI_ASSERT_OFFSET(PIActionParameters, descriptor, 8);
PI_ASSERT_SIZE(PIActionParameters, 16);
PI_ASSERT_OFFSET(PSActionsPlugInMessage, d, 0);
PI_ASSERT_OFFSET(PSActionsPlugInMessage, actionParameters, 32);
PI_ASSERT_SIZE(PSActionsPlugInMessage, 40);
#endif
