/*
 * Drives the action descriptor suite through its procedure table, so a test passes through the
 * same pointers a plug-in would call. Descriptors made or received here are mostly handed to
 * ScopedDescriptor, which frees them when the scope ends, while references are freed by hand. The
 * answers checked are 0 for success, 1 for a refusal, and 21069 where GetKey or HasKey gets a null
 * descriptor. Out variables often start at a value the call must not produce, so a missing write,
 * or an unwanted one, shows in the check that follows.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "host/ActionSuites.h"
#include "host/ZStringSuite.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

const PSActionDescriptorProcs& kDesc = gPSActionDescriptorSuite;
const PSActionReferenceProcs& kRef = gPSActionReferenceSuite;

// A descriptor freed at the end of the scope.
class ScopedDescriptor {
public:
    // EXPECT rather than ASSERT, because the fatal form returns from the function and cannot be
    // used in a constructor.
    ScopedDescriptor() { EXPECT_EQ(kDesc.Make(&descriptor_), 0); }
    // Takes over a descriptor that a Get call handed out, so the caller must not free it as well.
    // A null is accepted, since Free answers 0 for it.
    explicit ScopedDescriptor(PIActionDescriptor adopted) : descriptor_(adopted) {}
    ~ScopedDescriptor() { kDesc.Free(descriptor_); }
    // A copy would free the same descriptor a second time.
    ScopedDescriptor(const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
    // Lets the object stand directly as a suite argument; ownership stays here, so the result must
    // not be freed or kept beyond the scope.
    operator PIActionDescriptor() const { return descriptor_; }

private:
    PIActionDescriptor descriptor_ = nullptr;
};

bool Equal(PIActionDescriptor a, PIActionDescriptor b)
{
    // Starts at 2, so a call that leaves it unwritten reads as equal and fails the tests that
    // expect a difference.
    PIBoolean equal = 2;
    EXPECT_EQ(kDesc.IsEqual(a, b, &equal), 0);
    return equal != 0;
}

uint32_t Count(PIActionDescriptor descriptor)
{
    // 99 matches no count the tests expect, so an unwritten result cannot pass for a real one.
    uint32_t count = 99;
    EXPECT_EQ(kDesc.GetCount(descriptor, &count), 0);
    return count;
}

// Put appends and does not replace. With 1 and then 2 under one key, Get answers 1; Erase removes
// just that first item, and the next Get answers 2.
TEST(ActionDescriptorSuiteTest, DuplicateKeysAreKeptInOrderAndTheFirstAnswers)
{
    ScopedDescriptor d;
    ASSERT_EQ(kDesc.PutInteger(d, kKeyAbove, 1), 0);
    ASSERT_EQ(kDesc.PutInteger(d, kKeyAbove, 2), 0);
    int32_t value = 0;
    EXPECT_EQ(kDesc.GetInteger(d, kKeyAbove, &value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(Count(d), 2u);

    EXPECT_EQ(kDesc.Erase(d, kKeyAbove), 0);
    EXPECT_EQ(kDesc.GetInteger(d, kKeyAbove, &value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(Count(d), 1u);
    // A key that has no item is an error for Erase, not a quiet success.
    EXPECT_EQ(kDesc.Erase(d, kKeyBelow), 1);
    EXPECT_EQ(kDesc.Clear(d), 0);
    EXPECT_EQ(Count(d), 0u);
}

TEST(ActionDescriptorSuiteTest, GetsMatchKeyAndTypeAndLeaveTheValueOnAMismatch)
{
    ScopedDescriptor d;
    // The stored 0 would fit in 32 bits, so the refusal below comes from the item's type and not
    // from its range.
    kDesc.PutInteger64(d, kKeyFocusMask, 0);
    kDesc.PutFloat(d, kKeyAmount, 2.5);
    // Differs from the stored 0, so a value written in spite of the refusal would be seen.
    int32_t integer = 7;
    EXPECT_EQ(kDesc.GetInteger(d, kKeyFocusMask, &integer), 1);
    EXPECT_EQ(integer, 7);
    double number = 0;
    EXPECT_EQ(kDesc.GetUnitFloat(d, kKeyAmount, nullptr, &number), 1);
    EXPECT_EQ(kDesc.GetFloat(d, kKeyAmount, &number), 0);
    EXPECT_EQ(number, 2.5);

    DescriptorTypeID type = 0;
    EXPECT_EQ(kDesc.GetType(d, kKeyAmount, &type), 0);
    EXPECT_EQ(type, static_cast<DescriptorTypeID>(typeFloat));
    EXPECT_EQ(kDesc.GetType(d, PIFourCC("None"), &type), 1);
}

// Each item has a key of its own, so a get can be answered by one item only. Plain floats, strings
// and data are read back in the neighbouring tests.
TEST(ActionDescriptorSuiteTest, EveryTypeReadsBackWhatWasPut)
{
    ScopedDescriptor d;
    ScopedDescriptor inner;
    kDesc.PutInteger(inner, kKeyIn, 5);
    PIActionReference reference = nullptr;
    ASSERT_EQ(kRef.Make(&reference), 0);
    kRef.PutEnumerated(reference, kClassDocument, kEnumTypeOrdinal, kEnumTarget);

    kDesc.PutInteger(d, PIFourCC("long"), -5);
    // Needs more than 32 bits: the low 32 bits of this number are all zero, so a store cut down to
    // them would read back 0.
    kDesc.PutInteger64(d, PIFourCC("comp"), -(int64_t{1} << 40));
    kDesc.PutUnitFloat(d, PIFourCC("UntF"), unitPixels, 12.25);
    kDesc.PutBoolean(d, PIFourCC("bool"), true);
    kDesc.PutEnumerated(d, PIFourCC("enum"), kEnumTypeMode, kEnumRGBColor);
    kDesc.PutClass(d, PIFourCC("type"), kClassLayer);
    kDesc.PutGlobalClass(d, PIFourCC("GlbC"), kClassChannel);
    kDesc.PutObject(d, PIFourCC("Objc"), kClassRectangle, inner);
    kDesc.PutReference(d, PIFourCC("#Act"), reference);
    // Freed before anything is read, so the GetReference below succeeds only if the descriptor
    // kept a copy of its own.
    kRef.Free(reference);

    int32_t integer = 0;
    EXPECT_EQ(kDesc.GetInteger(d, PIFourCC("long"), &integer), 0);
    EXPECT_EQ(integer, -5);
    int64_t integer64 = 0;
    EXPECT_EQ(kDesc.GetInteger64(d, PIFourCC("comp"), &integer64), 0);
    EXPECT_EQ(integer64, -(int64_t{1} << 40));
    DescriptorUnitID unit = 0;
    double number = 0;
    EXPECT_EQ(kDesc.GetUnitFloat(d, PIFourCC("UntF"), &unit, &number), 0);
    EXPECT_EQ(unit, static_cast<DescriptorUnitID>(unitPixels));
    EXPECT_EQ(number, 12.25);
    PIBoolean flag = 0;
    EXPECT_EQ(kDesc.GetBoolean(d, PIFourCC("bool"), &flag), 0);
    EXPECT_EQ(flag, 1);
    DescriptorEnumTypeID enumType = 0;
    DescriptorEnumID enumValue = 0;
    EXPECT_EQ(kDesc.GetEnumerated(d, PIFourCC("enum"), &enumType, &enumValue), 0);
    EXPECT_EQ(enumType, kEnumTypeMode);
    EXPECT_EQ(enumValue, kEnumRGBColor);
    DescriptorClassID classID = 0;
    EXPECT_EQ(kDesc.GetClass(d, PIFourCC("type"), &classID), 0);
    EXPECT_EQ(classID, kClassLayer);
    EXPECT_EQ(kDesc.GetGlobalClass(d, PIFourCC("GlbC"), &classID), 0);
    EXPECT_EQ(classID, kClassChannel);

    PIActionDescriptor object = nullptr;
    EXPECT_EQ(kDesc.GetObject(d, PIFourCC("Objc"), &classID, &object), 0);
    // GetObject hands out a descriptor that the caller must free, and this object takes that over.
    ScopedDescriptor objectCopy(object);
    EXPECT_EQ(classID, kClassRectangle);
    EXPECT_TRUE(Equal(objectCopy, inner));
    // Objects and global objects are different item types, so the global getter does not answer
    // for an item stored with PutObject.
    EXPECT_EQ(kDesc.GetGlobalObject(d, PIFourCC("Objc"), &classID, &object), 1);

    PIActionReference referenceCopy = nullptr;
    EXPECT_EQ(kDesc.GetReference(d, PIFourCC("#Act"), &referenceCopy), 0);
    DescriptorClassID desiredClass = 0;
    // Both variables still hold the mode and colour read above, so the checks below pass only if
    // this call writes them.
    EXPECT_EQ(kRef.GetEnumerated(referenceCopy, &enumType, &enumValue), 0);
    EXPECT_EQ(kRef.GetDesiredClass(referenceCopy, &desiredClass), 0);
    EXPECT_EQ(desiredClass, kClassDocument);
    EXPECT_EQ(enumType, kEnumTypeOrdinal);
    EXPECT_EQ(enumValue, kEnumTarget);
    kRef.Free(referenceCopy);
}

// The source object is changed and freed and the text buffer overwritten after the puts; none of
// it may reach what the descriptor holds. The same must hold in the other direction, for a
// descriptor received from GetObject.
TEST(ActionDescriptorSuiteTest, PutCopiesItsArgumentsAndGetHandsOutCopies)
{
    ScopedDescriptor d;
    std::string text = "path";
    {
        ScopedDescriptor inner;
        kDesc.PutString(inner, kKeyName, text.c_str());
        kDesc.PutObject(d, PIFourCC("Objc"), 0, inner);
        // Added after the put, so it belongs to inner alone and the stored object still counts one
        // item.
        kDesc.PutInteger(inner, PIFourCC("More"), 1);
    }
    // Alters the caller's buffer after PutString has read it; the stored text must remain "path".
    text[0] = 'X';
    DescriptorClassID classID = 0;
    PIActionDescriptor object = nullptr;
    ASSERT_EQ(kDesc.GetObject(d, PIFourCC("Objc"), &classID, &object), 0);
    ScopedDescriptor copy(object);
    EXPECT_EQ(Count(copy), 1u);
    char buffer[16] = {};
    EXPECT_EQ(kDesc.GetString(copy, kKeyName, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "path");

    // Changing the copy leaves the stored object alone.
    kDesc.Clear(copy);
    PIActionDescriptor again = nullptr;
    ASSERT_EQ(kDesc.GetObject(d, PIFourCC("Objc"), &classID, &again), 0);
    ScopedDescriptor second(again);
    EXPECT_EQ(Count(second), 1u);

    // A descriptor put into itself holds what it held before.
    ASSERT_EQ(kDesc.PutObject(d, PIFourCC("Self"), 0, d), 0);
    ASSERT_EQ(kDesc.GetObject(d, PIFourCC("Self"), &classID, &again), 0);
    ScopedDescriptor self(again);
    // When d was put into itself it held only the "Objc" item, so the stored copy counts 1 while d
    // grows to 2. Appending before copying would make the item contain itself.
    EXPECT_EQ(Count(self), 1u);
    EXPECT_EQ(Count(d), 2u);
}

// An index past the end is no error for GetKey: it answers 0 and leaves the key as it was, so a
// caller that loops by index has to take its bound from GetCount.
TEST(ActionDescriptorSuiteTest, GetKeyAndHasKeyStayWithinTheList)
{
    ScopedDescriptor d;
    kDesc.PutBoolean(d, PIFourCC("Frst"), false);
    kDesc.PutBoolean(d, PIFourCC("Scnd"), true);
    DescriptorKeyID key = 0;
    EXPECT_EQ(kDesc.GetKey(d, 1, &key), 0);
    EXPECT_EQ(key, PIFourCC("Scnd"));
    // 2 is the first index after the two items; 0xFFFFFFFF is the largest index and would turn
    // into -1 if it were treated as signed.
    for (uint32_t pastTheEnd : {2u, 0xFFFFFFFFu}) {
        key = PIFourCC("Same");
        EXPECT_EQ(kDesc.GetKey(d, pastTheEnd, &key), 0);
        EXPECT_EQ(key, PIFourCC("Same"));
    }
    // GetKey and HasKey answer a null descriptor with this code, unlike GetInteger and GetCount,
    // which answer 1.
    EXPECT_EQ(kDesc.GetKey(nullptr, 0, &key), 21069);

    PIBoolean has = 2;
    EXPECT_EQ(kDesc.HasKey(d, PIFourCC("Frst"), &has), 0);
    EXPECT_EQ(has, 1);
    EXPECT_EQ(kDesc.HasKey(d, PIFourCC("None"), &has), 0);
    EXPECT_EQ(has, 0);
    // Set to 2 again to show that HasKey writes 0 even when it reports an error.
    has = 2;
    EXPECT_EQ(kDesc.HasKey(nullptr, PIFourCC("Frst"), &has), 21069);
    EXPECT_EQ(has, 0);
}

// Items of each type, put twice with the same value into two descriptors.
struct EqualityCase {
    const char* name;
    std::function<void(PIActionDescriptor)> put;
    // What IsEqual must answer for two separate descriptors filled by the same put.
    bool equal;
};

// Equal contents are not enough for every type: 64-bit integers and data compare as different even
// with the same value, and a NaN differs from itself as usual in floating point. Code that needs
// an exact comparison has to use something other than IsEqual.
TEST(ActionDescriptorSuiteTest, ItemEqualityFollowsTheItemType)
{
    const EqualityCase cases[] = {
        {"long", [](PIActionDescriptor d) { kDesc.PutInteger(d, 'k', 3); }, true},
        {"comp", [](PIActionDescriptor d) { kDesc.PutInteger64(d, 'k', 3); }, false},
        {"tdta", [](PIActionDescriptor d) { kDesc.PutData(d, 'k', 3, "abc"); }, false},
        {"sing", [](PIActionDescriptor d) { kDesc.PutFloat(d, 'k', 0.5); }, true},
        {"sing NaN", [](PIActionDescriptor d) { kDesc.PutFloat(d, 'k', std::nan("")); }, false},
        {"UntF", [](PIActionDescriptor d) { kDesc.PutUnitFloat(d, 'k', unitPercent, 50); }, true},
        {"TEXT", [](PIActionDescriptor d) { kDesc.PutString(d, 'k', "same"); }, true},
        {"enum", [](PIActionDescriptor d) { kDesc.PutEnumerated(d, 'k', 'T', 'V'); }, true},
        {"bool", [](PIActionDescriptor d) { kDesc.PutBoolean(d, 'k', true); }, true},
    };
    for (const EqualityCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ScopedDescriptor a;
        ScopedDescriptor b;
        testCase.put(a);
        testCase.put(b);
        EXPECT_EQ(Equal(a, b), testCase.equal);
        // Holds for the 64-bit, data and NaN cases too, although their items compare as different,
        // so the answer must come from the two arguments being one descriptor and not from a walk
        // over the items.
        EXPECT_TRUE(Equal(a, a)) << "the same list is always equal to itself";
    }
}

// Two objects are equal when their items are, whatever class each was stored with: a rectangle and
// a point around the same inner list match. The key of the item that holds the object does count.
TEST(ActionDescriptorSuiteTest, ObjectsCompareTheirItemsButNotTheirClass)
{
    ScopedDescriptor inner;
    kDesc.PutInteger(inner, 'v', 1);
    ScopedDescriptor a;
    ScopedDescriptor b;
    kDesc.PutObject(a, 'o', kClassRectangle, inner);
    kDesc.PutObject(b, 'o', kClassPoint, inner);
    EXPECT_TRUE(Equal(a, b));

    // a and b hold copies made before this line, with one item; c, stored after it, gets two.
    kDesc.PutInteger(inner, 'w', 2);
    ScopedDescriptor c;
    kDesc.PutObject(c, 'o', kClassRectangle, inner);
    EXPECT_FALSE(Equal(a, c));
    // Equal also expects the answer 0, so a null second argument counts as a difference and not as
    // an error.
    EXPECT_FALSE(Equal(a, nullptr));

    ScopedDescriptor differentKey;
    kDesc.PutObject(differentKey, 'x', kClassRectangle, inner);
    EXPECT_FALSE(Equal(c, differentKey));
}

// The size given to GetString includes the closing NUL. With size 3, "abcdef" comes back as "ab"
// and a NUL, the answer is still 0, and a caller that must notice the cut has to ask
// GetStringLength first.
TEST(ActionDescriptorSuiteTest, GetStringTruncatesAndWritesNothingIntoAnEmptyBuffer)
{
    ScopedDescriptor d;
    kDesc.PutString(d, kKeyPath, "abcdef");
    uint32_t length = 0;
    EXPECT_EQ(kDesc.GetStringLength(d, kKeyPath, &length), 0);
    EXPECT_EQ(length, 6u);

    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(kDesc.GetString(d, kKeyPath, buffer, 3), 0);
    // Both strings are built with a length, because one made from a plain literal would end at the
    // NUL and never compare the '#' after it, which shows that the fourth byte was not touched.
    EXPECT_EQ(std::string(buffer, 4), std::string("ab\0#", 4));

    std::memset(buffer, '#', sizeof buffer);
    // Size 0 leaves no room even for the NUL, so this is refused instead of truncated.
    EXPECT_EQ(kDesc.GetString(d, kKeyPath, buffer, 0), 1);
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));

    EXPECT_EQ(kDesc.PutString(d, PIFourCC("Null"), nullptr), 1);
    EXPECT_EQ(Count(d), 1u);
}

// A put needs a positive length and a non-null pointer. A get needs a buffer at least as long as
// the data, and unlike GetString it refuses a short one outright, since truncated data has no mark
// that would show the cut.
TEST(ActionDescriptorSuiteTest, DataLengthsAreBoundedBothWays)
{
    ScopedDescriptor d;
    const char bytes[] = {1, 2, 3, 4};
    EXPECT_EQ(kDesc.PutData(d, PIFourCC("Zero"), 0, bytes), 1);
    EXPECT_EQ(kDesc.PutData(d, PIFourCC("Negt"), -4, bytes), 1);
    EXPECT_EQ(kDesc.PutData(d, PIFourCC("Null"), 4, nullptr), 1);
    EXPECT_EQ(Count(d), 0u);

    ASSERT_EQ(kDesc.PutData(d, PIFourCC("Data"), 4, bytes), 0);
    int32_t length = 0;
    EXPECT_EQ(kDesc.GetDataLength(d, PIFourCC("Data"), &length), 0);
    EXPECT_EQ(length, 4);

    // One byte longer than the data and filled with 9, so the last byte shows that a get copies
    // the 4 stored bytes and not the 5 the buffer offers.
    char buffer[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(kDesc.GetData(d, PIFourCC("Data"), buffer, 3), 1) << "too small a buffer gets nothing";
    EXPECT_EQ(kDesc.GetData(d, PIFourCC("Data"), buffer, -1), 1);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(kDesc.GetData(d, PIFourCC("Data"), buffer, 5), 0);
    EXPECT_EQ(std::memcmp(buffer, "\1\2\3\4\x09", 5), 0);
}

TEST(ActionDescriptorSuiteTest, NullDescriptorsAndOmittedArgumentsAnswerOne)
{
    EXPECT_EQ(kDesc.Free(nullptr), 0);
    EXPECT_EQ(kDesc.Make(nullptr), 1);
    // Starts at 5 to show that GetCount writes 0 along with its refusal; a caller that ignores the
    // answer then loops over nothing.
    uint32_t count = 5;
    EXPECT_EQ(kDesc.GetCount(nullptr, &count), 1);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(kDesc.PutInteger(nullptr, 'k', 1), 1);
    EXPECT_EQ(kDesc.PutString(nullptr, 'k', "x"), 1);
    EXPECT_EQ(kDesc.Clear(nullptr), 1);
    EXPECT_EQ(kDesc.Erase(nullptr, 'k'), 1);
    int32_t value = 0;
    EXPECT_EQ(kDesc.GetInteger(nullptr, 'k', &value), 1);

    ScopedDescriptor d;
    kDesc.PutInteger(d, 'k', 1);
    EXPECT_EQ(kDesc.GetInteger(d, 'k', nullptr), 1);
    EXPECT_EQ(kDesc.PutObject(d, 'o', 0, nullptr), 1);
    EXPECT_EQ(kDesc.PutReference(d, 'r', nullptr), 1);
    // The two refused puts above must leave no half-made item behind.
    EXPECT_EQ(Count(d), 1u);
}

TEST(ActionDescriptorSuiteTest, ListsAliasesAndTheOtherExtrasAreNotOffered)
{
    ScopedDescriptor d;
    const int32_t integers[] = {1, 2};
    // HasKeys takes no count, so the list carries a closing 0.
    const DescriptorKeyID keys[] = {'k', 0};
    PIBoolean has = 0;
    EXPECT_EQ(kDesc.PutList(d, 'k', nullptr), 1);
    EXPECT_EQ(kDesc.PutAlias(d, 'k', nullptr), 1);
    EXPECT_EQ(kDesc.PutIntegers(d, 'k', 2, integers), 1);
    EXPECT_EQ(kDesc.HasKeys(d, keys, &has), 1);
    EXPECT_EQ(kDesc.PutZString(d, 'k', nullptr), 1);
    // A refused put adds nothing, so the descriptor stays empty through all the calls above.
    EXPECT_EQ(Count(d), 0u);
}

// GetZString hands its caller a string to be given back with Release. The text is read through the
// ZString suite, since the descriptor suite deals only in the opaque value.
TEST(ActionDescriptorSuiteTest, GetZStringMakesAStringOfTheText)
{
    ScopedDescriptor d;
    kDesc.PutString(d, kKeyName, "Kestrovane");
    ASZString text = nullptr;
    ASSERT_EQ(kDesc.GetZString(d, kKeyName, &text), 0);
    char buffer[32] = {};
    EXPECT_EQ(gASZStringSuite.AsCString(text, buffer, sizeof buffer, true), 0);
    EXPECT_STREQ(buffer, "Kestrovane");
    gASZStringSuite.Release(text);
    EXPECT_EQ(kDesc.GetZString(d, PIFourCC("None"), &text), 1);
}

} // namespace
