/*
 * Declares the table of C function pointers through which plug-ins make, edit, measure and copy
 * out strings that the host owns. Strings are opaque handles whose lifetime is governed by AddRef
 * and Release in the same table. A caller makes a string from text or a number, asks for its
 * length in the wanted encoding, copies it into its own buffer and then releases it. The order of
 * the table is a binary contract, which the assertions at the end check at compile time.
 */
#pragma once
/* The host's reference-counted string suite. */

#include "pluginapi/PITypes.h"

#define kASZStringSuite "AS ZString Suite"

PI_EXTERN_C_BEGIN

enum { kASZStringSuiteVersion1 = 1 };

typedef int32_t ASErr;
/* The record is never defined here, so plug-in code can only pass the pointer back to the suite. */
typedef struct ASZStringRecord* ASZString;

typedef ASErr (*ASZMakeFromUnicodeProc)(const uint16_t* text, size_t length, ASZString* out);
/* A length of 0 takes the whole NUL-terminated text. */
typedef ASErr (*ASZMakeFromCStringProc)(const char* text, size_t length, ASZString* out);
/* `text` starts with its length byte; at most `maximum` characters are taken. */
typedef ASErr (*ASZMakeFromPascalStringProc)(const uint8_t* text, size_t maximum, ASZString* out);
typedef ASErr (*ASZMakeRomanizationOfIntegerProc)(int32_t value, ASZString* out);
/* Both flags have the same type, so exchanging `trim` and `isSigned` compiles without a warning. */
typedef ASErr (*ASZMakeRomanizationOfFixedProc)(Fixed value, int16_t places, PIBoolean trim,
                                                PIBoolean isSigned, ASZString* out);
typedef ASErr (*ASZMakeRomanizationOfDoubleProc)(double value, ASZString* out);
/* Returns the string itself and has no error code, unlike the other procedures that yield a
   string. */
typedef ASZString (*ASZGetEmptyProc)(void);
typedef ASErr (*ASZCopyProc)(ASZString source, ASZString* copy);
typedef ASErr (*ASZReplaceProc)(ASZString zstring, uint32_t index, ASZString replacement);
/* Takes the handle by value, so an edit cannot give the caller a different handle. The same
   signature also serves AddRef and Release. */
typedef ASErr (*ASZEditProc)(ASZString zstring);
typedef PIBoolean (*ASZTestProc)(ASZString zstring);
typedef PIBoolean (*ASZWillReplaceProc)(ASZString zstring, uint32_t index);
/* The same signature serves three encodings, and the lengths can differ: "é" is one UTF-16 unit
   but two bytes in UTF-8. Use the length procedure that matches the copy procedure. */
typedef uint32_t (*ASZLengthProc)(ASZString zstring);
/* With checkSize the copies never write more than `size` units or bytes. */
typedef ASErr (*ASZAsUnicodeCStringProc)(ASZString zstring, uint16_t* buffer, uint32_t size,
                                         PIBoolean checkSize);
typedef ASErr (*ASZAsCStringProc)(ASZString zstring, char* buffer, uint32_t size, PIBoolean checkSize);
typedef ASErr (*ASZAsPascalStringProc)(ASZString zstring, uint8_t* buffer, uint32_t size,
                                       PIBoolean checkSize);

/* Callers reach a member by its position, so inserting, removing or reordering one breaks plug-ins
   that are already built. */
typedef struct ASZStringSuite {
    ASZMakeFromUnicodeProc MakeFromUnicode;
    ASZMakeFromCStringProc MakeFromCString;
    ASZMakeFromPascalStringProc MakeFromPascalString;
    ASZMakeRomanizationOfIntegerProc MakeRomanizationOfInteger;
    ASZMakeRomanizationOfFixedProc MakeRomanizationOfFixed;
    ASZMakeRomanizationOfDoubleProc MakeRomanizationOfDouble;
    ASZGetEmptyProc GetEmpty;
    ASZCopyProc Copy;
    ASZReplaceProc Replace;
    ASZEditProc TrimEllipsis;
    ASZEditProc TrimSpaces;
    ASZEditProc RemoveAccelerators;
    ASZEditProc AddRef;
    ASZEditProc Release;
    ASZTestProc IsAllWhiteSpace;
    ASZTestProc IsEmpty;
    ASZWillReplaceProc WillReplace;
    ASZLengthProc LengthAsUnicodeCString;
    ASZAsUnicodeCStringProc AsUnicodeCString;
    ASZLengthProc LengthAsCString;
    ASZAsCStringProc AsCString;
    ASZLengthProc LengthAsPascalString;
    ASZAsPascalStringProc AsPascalString;
} ASZStringSuite;

PI_EXTERN_C_END

PI_ASSERT_SLOT(ASZStringSuite, MakeFromUnicode, MakeFromUnicode, 0);
/* The last argument is the zero-based position counted from MakeFromUnicode. */
PI_ASSERT_SLOT(ASZStringSuite, MakeFromUnicode, MakeFromCString, 1);
PI_ASSERT_SLOT(ASZStringSuite, MakeFromUnicode, GetEmpty, 6);
PI_ASSERT_SLOT(ASZStringSuite, MakeFromUnicode, AddRef, 12);
PI_ASSERT_SLOT(ASZStringSuite, MakeFromUnicode, Release, 13);
PI_ASSERT_SLOT(ASZStringSuite, MakeFromUnicode, IsEmpty, 15);
PI_ASSERT_SLOT(ASZStringSuite, MakeFromUnicode, LengthAsUnicodeCString, 17);
PI_ASSERT_SLOT(ASZStringSuite, MakeFromUnicode, AsCString, 20);
PI_ASSERT_SLOT(ASZStringSuite, MakeFromUnicode, AsPascalString, 22);
/* The size check catches a member added or removed after the last checked slot. */
PI_ASSERT_SIZE(ASZStringSuite, 23 * sizeof(void (*)(void)));
