/*
 * Declares the C interface through which plug-ins and host exchange structured parameters and run
 * events. A typical call makes a descriptor, fills it with values under keys, passes it to Play
 * with an event ID, then reads and frees the result descriptor. References name what a query or
 * event is aimed at, and lists hold values by position where descriptors hold them by key. Each
 * suite is a table of function pointers whose order is a binary contract, so the assertions at the
 * end tie chosen members to fixed positions.
 */
#pragma once
/* Action descriptors, references and lists, and the suites that make, fill, read and play them.
 * Descriptors, references and lists are opaque: only the host that made one looks inside. */

#include "pluginapi/ASZStringSuite.h"
#include "pluginapi/PITypes.h"

/* A suite is identified by this exact text, so changing a single character makes it a different
   suite. */
#define kPSActionDescriptorSuite "df135115-c769-11d0-8079-00c04fd7ec47"
#define kPSActionListSuite "df135116-c769-11d0-8079-00c04fd7ec47"
#define kPSActionReferenceSuite "df135117-c769-11d0-8079-00c04fd7ec47"
#define kPSActionControlSuite "bc1e4d70-f953-11d0-8d9f-00c04fd5f7ee"

PI_EXTERN_C_BEGIN

enum {
    /* Each suite has its own version number, so the numbers differ and must not be exchanged: the
       descriptor suite is 2 while the list suite is 1. */
    kPSActionDescriptorSuiteVersion2 = 2,
    kPSActionListSuiteVersion1 = 1,
    kPSActionReferenceSuiteVersion2 = 2,
    kPSActionControlSuiteVersion3 = 3
};

/* The three record types are distinct and never defined here. The compiler therefore refuses a
   list where a descriptor is wanted, though all are plain pointers. */
typedef struct PIActionDescriptorRecord* PIActionDescriptor;
typedef struct PIActionReferenceRecord* PIActionReference;
typedef struct PIActionListRecord* PIActionList;
/* A descriptor turned into a handle, as it travels in the descriptor parameters. */
typedef Handle PIDescriptorHandle;

/* All these ID types are the same uint32_t. They document a parameter's role, but the compiler
   does not notice when a key and a class ID are exchanged. */
typedef uint32_t DescriptorEventID;
typedef uint32_t DescriptorClassID;
typedef uint32_t DescriptorKeyID;
typedef uint32_t DescriptorTypeID;
typedef uint32_t DescriptorUnitID;
typedef uint32_t DescriptorEnumID;
typedef uint32_t DescriptorEnumTypeID;
typedef uint32_t DescriptorFormID;

/* How an event is played (the play option of Play, the playInfo of the descriptor and action
 * parameters), and how a plug-in records its parameters (recordInfo). */
enum {
    /* Zero is not a value of this group; it is plugInDialogOptional, declared separately below. */
    plugInDialogDisplay = 1,
    plugInDialogSilent = 2
};
enum { plugInDialogOptional = 0 };

/* Item types of a descriptor. */
enum {
    /* Each type is four characters packed into 32 bits, and case and punctuation count. GetType
       answers one of these codes, and the reader picks the matching getter from it: typeInteger
       goes with GetInteger, typeInteger64 with GetInteger64. */
    typeInteger = PI_FOURCC('l', 'o', 'n', 'g'),
    typeInteger64 = PI_FOURCC('c', 'o', 'm', 'p'),
    /* Despite the four letters of the code, PutFloat and GetFloat carry the value as a double. */
    typeFloat = PI_FOURCC('s', 'i', 'n', 'g'),
    typeUnitFloat = PI_FOURCC('U', 'n', 't', 'F'),
    typeBoolean = PI_FOURCC('b', 'o', 'o', 'l'),
    typeChar = PI_FOURCC('T', 'E', 'X', 'T'),
    typeEnumerated = PI_FOURCC('e', 'n', 'u', 'm'),
    typeType = PI_FOURCC('t', 'y', 'p', 'e'),
    /* The global class and global object have codes of their own, though their procedures share
       signatures with the plain kinds. */
    typeGlobalClass = PI_FOURCC('G', 'l', 'b', 'C'),
    typeObject = PI_FOURCC('O', 'b', 'j', 'c'),
    typeGlobalObject = PI_FOURCC('G', 'l', 'b', 'O'),
    typeActionReference = PI_FOURCC('#', 'A', 'c', 't'),
    typeRawData = PI_FOURCC('t', 'd', 't', 'a'),
    typeAlias = PI_FOURCC('a', 'l', 'i', 's'),
    typeValueList = PI_FOURCC('V', 'l', 'L', 's')
};

/* Units of unit floats. */
enum {
    /* The unit travels beside the number and decides its meaning: 50 with unitPercent and 50 with
       unitPixels are different values. A reader has to check the unit before using the number. */
    unitPixels = PI_FOURCC('#', 'P', 'x', 'l'),
    unitPercent = PI_FOURCC('#', 'P', 'r', 'c'),
    /* With 72 points per inch, a distance of 144 is 2 inches. Pixels follow only with a
       resolution: at 300 pixels per inch that is 600 pixels. */
    unitDistance = PI_FOURCC('#', 'R', 'l', 't'),   /* points: 72 per inch */
    unitResolution = PI_FOURCC('#', 'R', 's', 'l')  /* pixels per inch */
};

/* ---- Descriptor suite. Every procedure answers 0 on success. ---- */

typedef OSErr (*PIDescMakeProc)(PIActionDescriptor* descriptor);
/* Takes the descriptor by value, so the caller's variable still holds the old pointer afterwards
   and must not be used again. */
typedef OSErr (*PIDescFreeProc)(PIActionDescriptor descriptor);
/* Lets a reader learn the type of an item before choosing a getter, which matters for descriptors
   that come from elsewhere. */
typedef OSErr (*PIDescGetTypeProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                   DescriptorTypeID* type);
/* Together with GetCount this walks a descriptor whose keys are not known in advance: the index
   gives a key, and the key then gives type and value. */
typedef OSErr (*PIDescGetKeyProc)(PIActionDescriptor descriptor, uint32_t index, DescriptorKeyID* key);
/* The answer is in *hasKey, while the return value only says whether the question could be asked.
   A return of 0 does not mean that the key exists. */
typedef OSErr (*PIDescHasKeyProc)(PIActionDescriptor descriptor, DescriptorKeyID key, PIBoolean* hasKey);
typedef OSErr (*PIDescGetCountProc)(PIActionDescriptor descriptor, uint32_t* count);
/* Like HasKey, equality is reported through the pointer; a return of 0 means only that the
   comparison succeeded. */
typedef OSErr (*PIDescIsEqualProc)(PIActionDescriptor a, PIActionDescriptor b, PIBoolean* isEqual);
/* Removes a single item by its key, while Clear takes no key and addresses the descriptor as a
   whole. */
typedef OSErr (*PIDescEraseProc)(PIActionDescriptor descriptor, DescriptorKeyID key);
typedef OSErr (*PIDescClearProc)(PIActionDescriptor descriptor);

/* Holds values up to 2147483647. Anything larger, such as a byte count of 3000000000, needs the
   64-bit procedure. */
typedef OSErr (*PIDescPutIntegerProc)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t value);
typedef OSErr (*PIDescPutInteger64Proc)(PIActionDescriptor descriptor, DescriptorKeyID key, int64_t value);
typedef OSErr (*PIDescPutFloatProc)(PIActionDescriptor descriptor, DescriptorKeyID key, double value);
/* The unit comes before the number, in the same order in which GetUnitFloat hands them back. */
typedef OSErr (*PIDescPutUnitFloatProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                        DescriptorUnitID unit, double value);
typedef OSErr (*PIDescPutBooleanProc)(PIActionDescriptor descriptor, DescriptorKeyID key, PIBoolean value);
/* A NUL-terminated UTF-8 text. */
typedef OSErr (*PIDescPutStringProc)(PIActionDescriptor descriptor, DescriptorKeyID key, const char* text);
/* An enumerated value is a pair: `type` names the enumeration and `value` the choice within it.
   Both are 32-bit integers, so the compiler accepts them in the wrong order. */
typedef OSErr (*PIDescPutEnumeratedProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                         DescriptorEnumTypeID type, DescriptorEnumID value);
typedef OSErr (*PIDescPutClassProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                    DescriptorClassID classID);
/* Nests one descriptor inside another. The class ID is stored with the nested descriptor and comes
   back beside it from GetObject. */
typedef OSErr (*PIDescPutObjectProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                     DescriptorClassID classID, PIActionDescriptor value);
typedef OSErr (*PIDescPutReferenceProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                        PIActionReference value);
/* The length precedes the bytes here, while GetData takes the buffer first and the size after it.
   The length is signed, so a size_t has to be checked against 2147483647 before it is narrowed. */
typedef OSErr (*PIDescPutDataProc)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t length,
                                   const void* bytes);

typedef OSErr (*PIDescGetIntegerProc)(PIActionDescriptor descriptor, DescriptorKeyID key, int32_t* value);
typedef OSErr (*PIDescGetInteger64Proc)(PIActionDescriptor descriptor, DescriptorKeyID key, int64_t* value);
typedef OSErr (*PIDescGetFloatProc)(PIActionDescriptor descriptor, DescriptorKeyID key, double* value);
/* Both outputs are needed to interpret the item, since the number alone does not tell pixels from
   percent. */
typedef OSErr (*PIDescGetUnitFloatProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                        DescriptorUnitID* unit, double* value);
typedef OSErr (*PIDescGetBooleanProc)(PIActionDescriptor descriptor, DescriptorKeyID key, PIBoolean* value);
/* Writes at most size - 1 characters and a NUL. */
typedef OSErr (*PIDescGetStringProc)(PIActionDescriptor descriptor, DescriptorKeyID key, char* buffer,
                                     uint32_t size);
/* The length without the NUL. */
typedef OSErr (*PIDescGetStringLengthProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                           uint32_t* length);
/* Gives back both halves of the pair, so a caller can check that the enumeration is the expected
   one before it interprets the value. */
typedef OSErr (*PIDescGetEnumeratedProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                         DescriptorEnumTypeID* type, DescriptorEnumID* value);
typedef OSErr (*PIDescGetClassProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                    DescriptorClassID* classID);
/* The caller frees the object it receives. */
typedef OSErr (*PIDescGetObjectProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                     DescriptorClassID* classID, PIActionDescriptor* value);
/* The caller frees the reference it receives. */
typedef OSErr (*PIDescGetReferenceProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                        PIActionReference* value);
/* Copies the bytes into a buffer of `size` bytes; the host never writes past it. */
typedef OSErr (*PIDescGetDataProc)(PIActionDescriptor descriptor, DescriptorKeyID key, void* buffer,
                                   int32_t size);
/* Call this before GetData to size the buffer. The length is signed, like the size that GetData
   takes. */
typedef OSErr (*PIDescGetDataLengthProc)(PIActionDescriptor descriptor, DescriptorKeyID key,
                                         int32_t* length);
/* The caller releases the string through the string suite. */
typedef OSErr (*PIDescGetZStringProc)(PIActionDescriptor descriptor, DescriptorKeyID key, ASZString* value);

/* AsHandle and HandleToDescriptor are the two directions of one conversion. The handle form is
   what travels in the descriptor parameters, and it has to be turned back into a descriptor before
   the getters can read it. */
typedef OSErr (*PIDescAsHandleProc)(PIActionDescriptor descriptor, PIDescriptorHandle* handle);
typedef OSErr (*PIDescHandleToDescriptorProc)(PIDescriptorHandle handle, PIActionDescriptor* descriptor);

/* Stores a list as one item under a key; the list itself is filled through the list suite. */
typedef OSErr (*PIDescPutListProc)(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionList value);
typedef OSErr (*PIDescGetListProc)(PIActionDescriptor descriptor, DescriptorKeyID key, PIActionList* value);
/* An alias travels as a Handle, the same C type as a descriptor handle, so the compiler cannot
   tell the two apart. */
typedef OSErr (*PIDescPutAliasProc)(PIActionDescriptor descriptor, DescriptorKeyID key, Handle alias);
typedef OSErr (*PIDescGetAliasProc)(PIActionDescriptor descriptor, DescriptorKeyID key, Handle* alias);
/* Stores a whole array under one key in a single call. `values` must point to at least `count`
   integers. */
typedef OSErr (*PIDescPutIntegersProc)(PIActionDescriptor descriptor, DescriptorKeyID key, uint32_t count,
                                       const int32_t* values);
/* The caller supplies the count and an array with room for that many integers; the procedure has
   no output that reports how many were stored. */
typedef OSErr (*PIDescGetIntegersProc)(PIActionDescriptor descriptor, DescriptorKeyID key, uint32_t count,
                                       int32_t* values);
/* `keys` ends with a 0 key. */
typedef OSErr (*PIDescHasKeysProc)(PIActionDescriptor descriptor, const DescriptorKeyID* keys,
                                   PIBoolean* hasKeys);
/* Takes a string of the string suite, where PutString takes a plain UTF-8 pointer. GetZString is
   the matching getter. */
typedef OSErr (*PIDescPutZStringProc)(PIActionDescriptor descriptor, DescriptorKeyID key, ASZString value);

/* Plug-ins call through positions in this table and not through names, so existing members must
   stay where they are. The members fall into groups: lifetime and keys, putters, getters, handle
   conversion, and then a mixed group with lists, aliases and integer arrays. */
typedef struct PSActionDescriptorProcs {
    PIDescMakeProc Make;
    PIDescFreeProc Free;
    PIDescGetTypeProc GetType;
    PIDescGetKeyProc GetKey;
    PIDescHasKeyProc HasKey;
    PIDescGetCountProc GetCount;
    PIDescIsEqualProc IsEqual;
    PIDescEraseProc Erase;
    PIDescClearProc Clear;

    PIDescPutIntegerProc PutInteger;
    PIDescPutInteger64Proc PutInteger64;
    PIDescPutFloatProc PutFloat;
    PIDescPutUnitFloatProc PutUnitFloat;
    PIDescPutBooleanProc PutBoolean;
    PIDescPutStringProc PutString;
    PIDescPutEnumeratedProc PutEnumerated;
    PIDescPutClassProc PutClass;
    /* Has the same type as PutClass, so exchanging the two lines would compile and still pass the
       slot checks below, which do not cover this position. */
    PIDescPutClassProc PutGlobalClass;
    PIDescPutObjectProc PutObject;
    PIDescPutObjectProc PutGlobalObject;
    PIDescPutReferenceProc PutReference;
    PIDescPutDataProc PutData;

    /* The getters repeat the order of the putters, with length procedures added after the string
       and data getters. The two halves therefore do not sit at a constant distance from each
       other. */
    PIDescGetIntegerProc GetInteger;
    PIDescGetInteger64Proc GetInteger64;
    PIDescGetFloatProc GetFloat;
    PIDescGetUnitFloatProc GetUnitFloat;
    PIDescGetBooleanProc GetBoolean;
    PIDescGetStringProc GetString;
    PIDescGetStringLengthProc GetStringLength;
    PIDescGetEnumeratedProc GetEnumerated;
    PIDescGetClassProc GetClass;
    PIDescGetClassProc GetGlobalClass;
    PIDescGetObjectProc GetObject;
    PIDescGetObjectProc GetGlobalObject;
    PIDescGetReferenceProc GetReference;
    PIDescGetDataProc GetData;
    PIDescGetDataLengthProc GetDataLength;
    PIDescGetZStringProc GetZString;

    PIDescAsHandleProc AsHandle;
    PIDescHandleToDescriptorProc HandleToDescriptor;

    /* From here on putters and getters are mixed. Moving them up into the groups above would shift
       every later position. */
    PIDescPutListProc PutList;
    PIDescGetListProc GetList;
    PIDescPutAliasProc PutAlias;
    PIDescGetAliasProc GetAlias;
    PIDescPutIntegersProc PutIntegers;
    PIDescGetIntegersProc GetIntegers;
    PIDescHasKeysProc HasKeys;
    PIDescPutZStringProc PutZString;
} PSActionDescriptorProcs;

/* ---- Reference suite: a reference names the target of a query or an event. ---- */

typedef OSErr (*PIRefMakeProc)(PIActionReference* reference);
/* Pairs with Make. The pointer is passed by value, so the caller's copy is stale after the call. */
typedef OSErr (*PIRefFreeProc)(PIActionReference reference);
/* An index and an identifier have identical parameter lists but name the target differently: by
   position or by a number assigned to it. Mixing them up compiles and can name another object. */
typedef OSErr (*PIRefPutIndexProc)(PIActionReference reference, DescriptorClassID desiredClass, uint32_t index);
typedef OSErr (*PIRefPutIdentifierProc)(PIActionReference reference, DescriptorClassID desiredClass,
                                        uint32_t identifier);
/* The offset is signed because it counts relative to a starting object: -1 points backward and 1
   forward. */
typedef OSErr (*PIRefPutOffsetProc)(PIActionReference reference, DescriptorClassID desiredClass, int32_t offset);
/* Names a single property of a class by its key, so a query can ask for one value instead of the
   whole object. */
typedef OSErr (*PIRefPutPropertyProc)(PIActionReference reference, DescriptorClassID desiredClass,
                                      DescriptorKeyID key);
typedef OSErr (*PIRefPutEnumeratedProc)(PIActionReference reference, DescriptorClassID desiredClass,
                                        DescriptorEnumTypeID type, DescriptorEnumID value);
/* Names only the class, with no number, name or key to single out one object. */
typedef OSErr (*PIRefPutClassProc)(PIActionReference reference, DescriptorClassID desiredClass);
/* This getter and the ones for the other forms return only the value. The class it belongs to
   comes separately from GetDesiredClass. */
typedef OSErr (*PIRefGetIndexProc)(PIActionReference reference, uint32_t* index);
typedef OSErr (*PIRefGetIdentifierProc)(PIActionReference reference, uint32_t* identifier);
typedef OSErr (*PIRefGetOffsetProc)(PIActionReference reference, int32_t* offset);
typedef OSErr (*PIRefGetPropertyProc)(PIActionReference reference, DescriptorKeyID* key);
typedef OSErr (*PIRefGetEnumeratedProc)(PIActionReference reference, DescriptorEnumTypeID* type,
                                        DescriptorEnumID* value);
typedef OSErr (*PIRefGetDesiredClassProc)(PIActionReference reference, DescriptorClassID* desiredClass);
/* Tells how the reference names its target, and with that which of the getters applies. Ask for it
   before reading a reference that was made elsewhere. */
typedef OSErr (*PIRefGetFormProc)(PIActionReference reference, DescriptorFormID* form);
/* Answers another reference, so a target nested in others is read level by level, each with its
   own class and form. */
typedef OSErr (*PIRefGetContainerProc)(PIActionReference reference, PIActionReference* container);
/* Writes at most size - 1 characters and a NUL. */
typedef OSErr (*PIRefGetNameProc)(PIActionReference reference, char* buffer, uint32_t size);
/* Gives the length to plan the buffer for GetName. That procedure writes a NUL within `size`, so a
   name of 10 characters needs room for 11 when the length leaves the NUL out. */
typedef OSErr (*PIRefGetNameLengthProc)(PIActionReference reference, uint32_t* length);
typedef OSErr (*PIRefPutNameProc)(PIActionReference reference, DescriptorClassID desiredClass,
                                  const char* name);

/* The same position rule applies here as for the descriptor table. */
typedef struct PSActionReferenceProcs {
    PIRefMakeProc Make;
    PIRefFreeProc Free;
    PIRefPutIndexProc PutIndex;
    PIRefPutIdentifierProc PutIdentifier;
    PIRefPutOffsetProc PutOffset;
    PIRefPutPropertyProc PutProperty;
    PIRefPutEnumeratedProc PutEnumerated;
    PIRefPutClassProc PutClass;
    PIRefGetIndexProc GetIndex;
    PIRefGetIdentifierProc GetIdentifier;
    PIRefGetOffsetProc GetOffset;
    PIRefGetPropertyProc GetProperty;
    PIRefGetEnumeratedProc GetEnumerated;
    PIRefGetDesiredClassProc GetDesiredClass;
    PIRefGetFormProc GetForm;
    PIRefGetContainerProc GetContainer;
    PIRefGetNameProc GetName;
    PIRefGetNameLengthProc GetNameLength;
    /* Stands at position 18, apart from the other putters, and has to stay there to keep the
       positions of the getters. */
    PIRefPutNameProc PutName;
} PSActionReferenceProcs;

/* ---- List suite: an ordered list of values without keys. ---- */

typedef OSErr (*PIListMakeProc)(PIActionList* list);
/* The list counterpart of the descriptor's Free: the caller's variable is not cleared by it. */
typedef OSErr (*PIListFreeProc)(PIActionList list);
/* Items of one list may differ in type, so a reader asks for the type at each index before it
   chooses a getter. */
typedef OSErr (*PIListGetTypeProc)(PIActionList list, uint32_t index, DescriptorTypeID* type);
typedef OSErr (*PIListGetCountProc)(PIActionList list, uint32_t* count);
/* The putters take neither key nor index, so the order of the calls gives the order of the items. */
typedef OSErr (*PIListPutIntegerProc)(PIActionList list, int32_t value);
typedef OSErr (*PIListPutFloatProc)(PIActionList list, double value);
typedef OSErr (*PIListPutBooleanProc)(PIActionList list, PIBoolean value);
typedef OSErr (*PIListPutStringProc)(PIActionList list, const char* text);
/* As in a descriptor, the class ID accompanies the nested descriptor and is returned with it by
   GetObject. */
typedef OSErr (*PIListPutObjectProc)(PIActionList list, DescriptorClassID classID, PIActionDescriptor value);
typedef OSErr (*PIListGetIntegerProc)(PIActionList list, uint32_t index, int32_t* value);
typedef OSErr (*PIListGetFloatProc)(PIActionList list, uint32_t index, double* value);
typedef OSErr (*PIListGetBooleanProc)(PIActionList list, uint32_t index, PIBoolean* value);
typedef OSErr (*PIListGetStringProc)(PIActionList list, uint32_t index, char* buffer, uint32_t size);
/* Takes the same index as GetString, so a caller can measure an item and then fetch it. */
typedef OSErr (*PIListGetStringLengthProc)(PIActionList list, uint32_t index, uint32_t* length);
/* The caller frees the object it receives. */
typedef OSErr (*PIListGetObjectProc)(PIActionList list, uint32_t index, DescriptorClassID* classID,
                                     PIActionDescriptor* value);

/* This table is smaller than the descriptor's: it has no unit floats, enumerated values,
   references, raw data or 64-bit integers. */
typedef struct PSActionListProcs {
    PIListMakeProc Make;
    PIListFreeProc Free;
    PIListGetTypeProc GetType;
    PIListGetCountProc GetCount;
    PIListPutIntegerProc PutInteger;
    PIListPutFloatProc PutFloat;
    PIListPutBooleanProc PutBoolean;
    PIListPutStringProc PutString;
    PIListPutObjectProc PutObject;
    PIListGetIntegerProc GetInteger;
    PIListGetFloatProc GetFloat;
    PIListGetBooleanProc GetBoolean;
    PIListGetStringProc GetString;
    PIListGetStringLengthProc GetStringLength;
    PIListGetObjectProc GetObject;
} PSActionListProcs;

/* ---- Control suite: plays events and answers queries. ---- */

/* Runs inside one history state; its result is the suspension's answer. */
typedef int32_t (*PIHistoryProc)(void* data);
/* Returns nothing, so a listener cannot report a failure to the host through it. `data` lets a
   plug-in reach its own state without a global variable. */
typedef void (*PIActionNotifyProc)(DescriptorEventID event, PIActionDescriptor descriptor, int32_t playMode,
                                   void* data);

/* `result` receives the event's result descriptor (or null), which the caller frees. */
typedef OSErr (*PIControlPlayProc)(PIActionDescriptor* result, DescriptorEventID event,
                                   PIActionDescriptor descriptor, int32_t playMode);
/* Answers a query: the reference says what is asked for, and the answer arrives as a descriptor to
   be read by key. */
typedef OSErr (*PIControlGetProc)(PIActionDescriptor* result, PIActionReference reference);
/* Turns a readable string ID into the 32-bit number that the other procedures accept as a key,
   class, event or type. */
typedef OSErr (*PIControlStringIDToTypeIDProc)(const char* stringID, DescriptorTypeID* typeID);
/* The opposite direction, written into a buffer of the caller whose capacity is `size`. */
typedef OSErr (*PIControlTypeIDToStringIDProc)(DescriptorTypeID typeID, char* buffer, uint32_t size);
/* `data` has to stay valid for as long as the notification is registered, since the host may call
   `notify` long after this returns. */
typedef OSErr (*PIControlAddNotifyProc)(SPPluginRef plugin, DescriptorEventID event, PIActionNotifyProc notify,
                                        void* data);
/* Takes only plug-in and event, not the procedure or its data, so these two alone identify what is
   removed. */
typedef OSErr (*PIControlRemoveNotifyProc)(SPPluginRef plugin, DescriptorEventID event);
/* Calls `proc` with `data`, so the changes it makes fall into one history state. `name` is a
   string of the string suite, not a C string. */
typedef OSErr (*PIControlSuspendHistoryProc)(PIActionReference document, PIHistoryProc proc, void* data,
                                             ASZString name);
/* Takes the same pair as StringIDToTypeID, but here the number is an input chosen by the caller. */
typedef OSErr (*PIControlMakeStringAliasProc)(const char* stringID, DescriptorTypeID typeID);

/* The last table of the four suites' family in this header works on whole events and queries,
   using the objects that the other three build. */
typedef struct PSActionControlProcs {
    PIControlPlayProc Play;
    PIControlGetProc Get;
    PIControlStringIDToTypeIDProc StringIDToTypeID;
    PIControlTypeIDToStringIDProc TypeIDToStringID;
    PIControlAddNotifyProc AddNotify;
    PIControlRemoveNotifyProc RemoveNotify;
    PIControlSuspendHistoryProc SuspendHistory;
    PIControlMakeStringAliasProc MakeStringAlias;
} PSActionControlProcs;

PI_EXTERN_C_END

PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, Free, 1);
/* Each check names the table, its first member, the member tested and its zero-based position.
   With 8-byte pointers, position 4 is byte offset 32. */
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, HasKey, 4);
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, Clear, 8);
/* Marks where the putters begin: nine members, 0 to 8, come before it. */
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, PutInteger, 9);
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, PutInteger64, 10);
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, PutData, 21);
/* Marks the first getter, directly after PutData at 21. A putter added in between would make this
   check fail. */
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, GetInteger, 22);
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, GetInteger64, 23);
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, GetObject, 32);
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, GetZString, 37);
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, AsHandle, 38);
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, HandleToDescriptor, 39);
/* Fixes the start of the mixed group, so the 40 members before it cannot grow or shrink unnoticed. */
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, PutList, 40);
PI_ASSERT_SLOT(PSActionDescriptorProcs, Make, PutZString, 47);
/* The last position is 47, so the table holds 48 pointers. A member appended after PutZString
   would pass every slot check and be caught only here. */
PI_ASSERT_SIZE(PSActionDescriptorProcs, 48 * sizeof(void (*)(void)));

PI_ASSERT_SLOT(PSActionReferenceProcs, Make, PutIndex, 2);
PI_ASSERT_SLOT(PSActionReferenceProcs, Make, PutEnumerated, 6);
PI_ASSERT_SLOT(PSActionReferenceProcs, Make, GetDesiredClass, 13);
/* Catches a move of PutName up to the other putters, which would shift the getters as well. */
PI_ASSERT_SLOT(PSActionReferenceProcs, Make, PutName, 18);
PI_ASSERT_SIZE(PSActionReferenceProcs, 19 * sizeof(void (*)(void)));

PI_ASSERT_SLOT(PSActionListProcs, Make, GetCount, 3);
PI_ASSERT_SLOT(PSActionListProcs, Make, PutObject, 8);
/* Together with the size check below, this shows GetObject to be the last of 15 members. */
PI_ASSERT_SLOT(PSActionListProcs, Make, GetObject, 14);
PI_ASSERT_SIZE(PSActionListProcs, 15 * sizeof(void (*)(void)));

/* Positions are counted from Play here, since this table has no Make. */
PI_ASSERT_SLOT(PSActionControlProcs, Play, Get, 1);
PI_ASSERT_SLOT(PSActionControlProcs, Play, StringIDToTypeID, 2);
PI_ASSERT_SLOT(PSActionControlProcs, Play, SuspendHistory, 6);
PI_ASSERT_SLOT(PSActionControlProcs, Play, MakeStringAlias, 7);
PI_ASSERT_SIZE(PSActionControlProcs, 8 * sizeof(void (*)(void)));
