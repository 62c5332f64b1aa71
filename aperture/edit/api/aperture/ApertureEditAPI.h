#ifndef KV_APERTURE_EDIT_API_H
#define KV_APERTURE_EDIT_API_H
/* The photo application's edit interface as the edit plug-in and the application use it: tables
 * of C functions, NUL-terminated UTF-8 strings and counted arrays. Nothing of C++ crosses it; every
 * call into the plug-in stops any exception at the boundary and answers its failure value. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KV_APERTURE_EDIT_MANAGER_PROTOCOL "ApertureEditManager"
#define KV_EXPORT_KEY_UNIQUE_ID "kExportKeyUniqueID"

/* One entry of a dictionary the application answers; every value is a string. */
typedef struct KVApertureKeyValue {
    const char* key;
    const char* value;
} KVApertureKeyValue;

typedef struct KVApertureDictionary {
    const KVApertureKeyValue* entries;
    size_t count;
} KVApertureDictionary;

/* What a value answer holds: a string, or something else the plug-in does not take. */
enum { kKVApertureValueString = 0, kKVApertureValueOther = 1 };

/* The edit manager. Arrays and strings it answers stay valid until its next call. */
typedef struct KVApertureEditManager {
    void* context;
    void (*selectedVersionIds)(void* context, const char* const** ids, size_t* count);
    void (*editableVersionsOfVersions)(void* context, const char* const* ids, size_t count,
                                       int32_t stackWithOriginal,
                                       const KVApertureDictionary** versions, size_t* versionCount);
    /* Answers kKVApertureValueString with *path set, or kKVApertureValueOther. */
    int32_t (*pathOfEditableFileForVersion)(void* context, const char* uniqueId, const char** path);
    void (*endEditSession)(void* context);
    void (*cancelEditSession)(void* context);
} KVApertureEditManager;

/* The API manager: the table of a protocol by name, or null. */
typedef struct KVApertureAPIManager {
    void* context;
    const void* (*apiForProtocol)(void* context, const char* protocolName);
} KVApertureAPIManager;

/* The principal object of the edit plug-in, opaque to the application. */
typedef struct KVApertureEditObject KVApertureEditObject;

/* The principal class's calls. editWindow answers the preset window (the plug-in's own window
 * object), null when it cannot be built. runEditWindow shows it and returns once the session has
 * ended: 0 ended, 1 cancelled (also when nobody can answer the window), -1 no window. */
typedef struct KVApertureEditPlugIn {
    void (*beginEditSession)(KVApertureEditObject* object);
    void* (*editWindow)(KVApertureEditObject* object);
    int32_t (*runEditWindow)(KVApertureEditObject* object);
    void (*release)(KVApertureEditObject* object);
} KVApertureEditPlugIn;

/* Stands for initWithAPIManager: null without an edit manager (logged as -1). */
typedef KVApertureEditObject* (*KVApertureEditCreateProc)(const KVApertureAPIManager* apiManager,
                                                           const KVApertureEditPlugIn** calls);

/* The last failing image run of the process: its code and the step that failed. */
typedef struct KVApertureEditFailure {
    int32_t code;
    int32_t step;
} KVApertureEditFailure;

enum {
    kKVEditStepNone = 0,
    kKVEditStepResolve = 1,    /* the image path names no file */
    kKVEditStepFileInfo = 4,   /* the file's information could not be read */
    kKVEditStepLoad = 5,       /* the image could not be loaded */
    kKVEditStepAutomation = 6, /* the automation (and the filter it plays) failed or is missing */
    kKVEditStepSave = 7,       /* the image could not be written back */
    kKVEditStepOther = 9       /* a failure outside the steps */
};

/* Exported by the edit plug-in's module. */
typedef int (*KVApplyPresetToImageProc)(const char* imagePath, const char* presetPath,
                                        const char* automationPluginPath, const char* filterPluginPath);
typedef int (*KVEditImageWithPresetProc)(const char* imagePath, const char* presetPath,
                                         const char* automationPluginPath, const char* filterPluginPath);
/* 1 with *failure filled when a run failed since the module was loaded, else 0. */
typedef int (*KVApertureEditLastFailureProc)(KVApertureEditFailure* failure);

#ifdef __cplusplus
}
#endif
#endif
