/*
 * Checks the serial form of descriptors: AsHandle writes one into a memory handle and
 * HandleToDescriptor reads it back. One group of tests sends a descriptor with many item types
 * there and back; the other feeds the reader bytes put together by hand, well-formed and damaged.
 * Besides the answers they watch the handles themselves, since a read must restore the lock state,
 * a refusal must leave the out value alone, and the count of live handles must return to where it
 * began. The caller frees every descriptor and disposes of every handle it receives.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/ActionSuites.h"
#include "host/DescriptorHandle.h"
#include "platform/BigEndian.h"
#include "platform/Handle.h"
#include "pluginapi/PIDescriptorCodes.h"

namespace {

const PSActionDescriptorProcs& kDesc = gPSActionDescriptorSuite;
const PSActionReferenceProcs& kRef = gPSActionReferenceSuite;

// A descriptor holding every item type, with an object nested two levels deep.
PIActionDescriptor MakeRichDescriptor()
{
    PIActionDescriptor leaf = nullptr;
    kDesc.Make(&leaf);
    // An empty string and data that begins with a zero byte: both survive only if the serial form
    // goes by stored lengths and not by a closing NUL.
    kDesc.PutString(leaf, kKeyName, "");
    kDesc.PutData(leaf, PIFourCC("Blob"), 3, "\0\1\2");
    PIActionDescriptor middle = nullptr;
    kDesc.Make(&middle);
    kDesc.PutGlobalObject(middle, PIFourCC("Leaf"), kClassPoint, leaf);
    // Needs 37 bits, so a form that wrote only a 32-bit word would lose the top.
    kDesc.PutInteger64(middle, kKeyFocusMask, int64_t{0x123456789A});
    PIActionReference reference = nullptr;
    kRef.Make(&reference);
    kRef.PutEnumerated(reference, kClassChannel, kEnumTypeOrdinal, kEnumTarget);

    PIActionDescriptor top = nullptr;
    kDesc.Make(&top);
    kDesc.PutInteger(top, kKeyAbove, -1);
    // The same key a second time, so the serial form has to keep duplicates and their order.
    kDesc.PutInteger(top, kKeyAbove, 2);
    kDesc.PutFloat(top, kKeyAmount, -0.125);
    kDesc.PutUnitFloat(top, kKeyWidth, unitDistance, 720.5);
    kDesc.PutBoolean(top, kKeyVisible, 7);
    kDesc.PutString(top, kKeyPath, "/tmp/ünï code.kvp");
    kDesc.PutEnumerated(top, kKeyMode, kEnumTypeMode, kEnumCMYKColor);
    kDesc.PutClass(top, PIFourCC("type"), kClassLayer);
    kDesc.PutGlobalClass(top, PIFourCC("GlbC"), kClassDocument);
    kDesc.PutObject(top, kKeyTo, kClassRectangle, middle);
    kDesc.PutReference(top, kKeyNull, reference);
    kDesc.PutData(top, PIFourCC("Data"), 4, "\xFF\x00\x7F\x80");
    // Goes straight into the item list, because the suite's PutList refuses every list and a list
    // item could not get in through it.
    top->items.push_back(MakeListItem(PIFourCC("Lst "), {MakeIntegerItem(0, 3), MakeStringItem(0, "x")}));
    // The puts above made copies, so these three can go; only top passes to the caller, who must
    // free it.
    kRef.Free(reference);
    kDesc.Free(middle);
    kDesc.Free(leaf);
    return top;
}

std::vector<uint8_t> Encoded(PIActionDescriptor descriptor)
{
    // Takes the value without a check, so the descriptor must be one that can be encoded, which
    // excludes nesting beyond the limit.
    return EncodeDescriptorItems(descriptor->items).value();
}

PIDescriptorHandle HandleOfBytes(const std::vector<uint8_t>& bytes)
{
    // An empty vector gives a handle of size 0, one of the malformed cases. The copy below is
    // skipped then, as data() may be null for an empty vector and memcpy does not accept a null
    // pointer even for no bytes.
    PIDescriptorHandle handle = plat::NewHandle(static_cast<int64_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(plat::LockHandle(handle), bytes.data(), bytes.size());
    plat::UnlockHandle(handle);
    return handle;
}

TEST(DescriptorHandleTest, AsHandleThenHandleToDescriptorGivesTheSameItems)
{
    PIActionDescriptor original = MakeRichDescriptor();
    // Taken once the original exists, so the only difference measured is the handle that AsHandle
    // makes.
    const size_t handlesBefore = plat::LiveHandleCount();
    PIDescriptorHandle handle = nullptr;
    ASSERT_EQ(kDesc.AsHandle(original, &handle), 0);
    EXPECT_TRUE(plat::IsLiveHandle(handle));
    // The handle has to arrive unlocked, since the plug-in does its own locking from here on.
    EXPECT_FALSE(plat::IsHandleLocked(handle));

    PIActionDescriptor copy = nullptr;
    ASSERT_EQ(kDesc.HandleToDescriptor(handle, &copy), 0);
    // Equality as the suite defines it skips 64-bit integers and data; the serial form does not.
    EXPECT_EQ(Encoded(copy), Encoded(original));
    int64_t integer64 = 0;
    PIActionDescriptor middle = nullptr;
    DescriptorClassID classID = 0;
    ASSERT_EQ(kDesc.GetObject(copy, kKeyTo, &classID, &middle), 0);
    EXPECT_EQ(kDesc.GetInteger64(middle, kKeyFocusMask, &integer64), 0);
    EXPECT_EQ(integer64, 0x123456789A);

    // A plug-in disposes of the handle like any other.
    plat::DisposeHandle(handle);
    EXPECT_EQ(plat::LiveHandleCount(), handlesBefore);
    kDesc.Free(middle);
    kDesc.Free(copy);
    kDesc.Free(original);
}

TEST(DescriptorHandleTest, ReadingLeavesTheHandleLockedOrUnlockedAsItWas)
{
    PIActionDescriptor original = MakeRichDescriptor();
    PIDescriptorHandle handle = nullptr;
    ASSERT_EQ(kDesc.AsHandle(original, &handle), 0);
    // The first pass hands over a locked handle and the second an unlocked one, so a reader that
    // simply unlocks at the end fails the first, and one that forgets to unlock fails the second.
    for (bool locked : {true, false}) {
        if (locked)
            plat::LockHandle(handle);
        PIActionDescriptor copy = nullptr;
        EXPECT_EQ(kDesc.HandleToDescriptor(handle, &copy), 0);
        EXPECT_EQ(plat::IsHandleLocked(handle), locked);
        kDesc.Free(copy);
        // Undoes the lock of the first pass, so the second one starts unlocked.
        plat::UnlockHandle(handle);
    }
    plat::DisposeHandle(handle);
    kDesc.Free(original);
}

// Objects nested `depth` levels below the outer list.
PIActionDescriptor MakeNested(int depth)
{
    PIActionDescriptor current = nullptr;
    kDesc.Make(&current);
    // Builds from the inside out: each turn puts the list so far into a new one, and since
    // PutObject copies, the old list is freed at once. Depth 0 gives a single empty descriptor.
    for (int level = 0; level < depth; ++level) {
        PIActionDescriptor outer = nullptr;
        kDesc.Make(&outer);
        kDesc.PutObject(outer, 'o', 'c', current);
        kDesc.Free(current);
        current = outer;
    }
    return current;
}

TEST(DescriptorHandleTest, NestingBeyondTheLimitMakesNoHandle)
{
    // The outer list counts as a level too, so kMaxDescriptorDepth - 1 nested objects are the most
    // that fit, and one more is refused.
    PIActionDescriptor deepest = MakeNested(kMaxDescriptorDepth - 1);
    PIActionDescriptor tooDeep = MakeNested(kMaxDescriptorDepth);
    PIDescriptorHandle handle = nullptr;
    ASSERT_EQ(kDesc.AsHandle(deepest, &handle), 0);
    PIActionDescriptor copy = nullptr;
    EXPECT_EQ(kDesc.HandleToDescriptor(handle, &copy), 0);
    plat::DisposeHandle(handle);
    kDesc.Free(copy);

    // Cleared because it still holds the handle disposed of above; otherwise the check for null
    // below would mean nothing.
    handle = nullptr;
    EXPECT_EQ(kDesc.AsHandle(tooDeep, &handle), 1);
    EXPECT_EQ(handle, nullptr);
    kDesc.Free(deepest);
    kDesc.Free(tooDeep);
}

TEST(DescriptorHandleTest, NullAndForeignHandlesAreRefused)
{
    // A made-up address that is only compared and never followed. It shows that a refused call did
    // not write its result, not even a null.
    PIActionDescriptor untouched = reinterpret_cast<PIActionDescriptor>(0x1);
    EXPECT_EQ(kDesc.HandleToDescriptor(nullptr, &untouched), 1);
    int notAHandle = 0;
    // The address of an ordinary variable, which NewHandle never gave out; it must be recognised
    // as foreign instead of being read as a handle.
    EXPECT_EQ(kDesc.HandleToDescriptor(reinterpret_cast<PIDescriptorHandle>(&notAHandle), &untouched), 1);
    EXPECT_EQ(untouched, reinterpret_cast<PIActionDescriptor>(0x1));
    EXPECT_EQ(kDesc.AsHandle(nullptr, nullptr), 1);
}

// Serial forms built by hand.
class Bytes {
public:
    // The array type admits only literals of four characters and their NUL, so a code of the wrong
    // length does not compile.
    Bytes& Code(const char (&code)[5]) { return Word(PIFourCC(code)); }
    Bytes& Word(uint32_t value)
    {
        // Words are stored with the high byte first: 2 becomes the bytes 0, 0, 0, 2.
        plat::AppendBigEndian32(bytes_, value);
        return *this;
    }
    Bytes& Raw(const std::string& raw)
    {
        bytes_.insert(bytes_.end(), raw.begin(), raw.end());
        return *this;
    }
    // The magic and a count.
    static Bytes List(uint32_t count) { return Bytes().Code("KVAD").Word(count); }
    std::vector<uint8_t> Take() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct MalformedCase {
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> NestedObjects(int depth)
{
    // Each level is a key, the object type, a class and the count of items within. Depth 2 gives
    // the magic and 1, then an object with count 1, then one with count 0. The innermost count
    // must be 0, or the reader would look for an item after the end.
    Bytes bytes = Bytes::List(depth > 0 ? 1 : 0);
    for (int level = 1; level <= depth; ++level)
        bytes.Code("objc").Code("Objc").Code("Rctn").Word(level < depth ? 1 : 0);
    return bytes.Take();
}

TEST(DescriptorHandleTest, WellFormedBytesByHandAreRead)
{
    // An empty list, the deepest nesting the reader takes, and a string stored as its length and
    // bare bytes, without a NUL or padding.
    for (const auto& bytes : {Bytes::List(0).Take(), NestedObjects(kMaxDescriptorDepth - 1),
                              Bytes::List(1).Code("Path").Code("TEXT").Word(2).Raw("ok").Take()}) {
        PIDescriptorHandle handle = HandleOfBytes(bytes);
        PIActionDescriptor descriptor = nullptr;
        EXPECT_EQ(kDesc.HandleToDescriptor(handle, &descriptor), 0);
        kDesc.Free(descriptor);
        plat::DisposeHandle(handle);
    }
}

TEST(DescriptorHandleTest, MalformedBytesAreRefusedAndMakeNothing)
{
    // Apart from the first three, each case starts from a sound header and breaks one rule. The
    // counts and lengths of 0xFFFFFFFF have to be held against the bytes that remain: added to a
    // position in 32 bits, such a length would wrap round and seem to fit. The last case is well
    // formed except that it goes one level too deep.
    const MalformedCase cases[] = {
        {"empty", {}},
        {"magic only", Bytes().Code("KVAD").Take()},
        {"wrong magic", Bytes().Code("KVAX").Word(0).Take()},
        {"count beyond the bytes", Bytes::List(0xFFFFFFFF).Take()},
        {"truncated item", Bytes::List(1).Code("Abov").Code("long").Raw("\1\2").Take()},
        {"missing boolean byte", Bytes::List(1).Code("Vsbl").Code("bool").Take()},
        {"unknown type", Bytes::List(1).Code("Abov").Code("????").Word(0).Take()},
        {"list count past the end", Bytes::List(1).Code("Abov").Code("VlLs").Word(2).Take()},
        {"string past the end", Bytes::List(1).Code("Path").Code("TEXT").Word(100).Raw("abc").Take()},
        {"string length wraps", Bytes::List(1).Code("Path").Code("TEXT").Word(0xFFFFFFFF).Raw("abc").Take()},
        {"string with a NUL", Bytes::List(1).Code("Path").Code("TEXT").Word(3).Raw(std::string("a\0b", 3)).Take()},
        {"empty data", Bytes::List(1).Code("Data").Code("tdta").Word(0).Take()},
        {"data past the end", Bytes::List(1).Code("Data").Code("tdta").Word(5).Raw("abcd").Take()},
        {"object count past the end", Bytes::List(1).Code("T   ").Code("Objc").Code("Rctn").Word(3).Take()},
        {"reference cut short", Bytes::List(1).Code("null").Code("#Act").Code("Chnl").Code("Ordn").Take()},
        {"trailing byte", Bytes::List(1).Code("Abov").Code("long").Word(1).Raw("x").Take()},
        {"nesting too deep", NestedObjects(kMaxDescriptorDepth)},
    };
    const size_t handlesBefore = plat::LiveHandleCount();
    for (const MalformedCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PIDescriptorHandle handle = HandleOfBytes(testCase.bytes);
        // Even no bytes at all must give a real handle here, so that the refusal below is due to
        // the contents and not to a null handle.
        ASSERT_NE(handle, nullptr);
        PIActionDescriptor untouched = reinterpret_cast<PIActionDescriptor>(0x1);
        EXPECT_EQ(kDesc.HandleToDescriptor(handle, &untouched), 1);
        EXPECT_EQ(untouched, reinterpret_cast<PIActionDescriptor>(0x1));
        // The reader has to release its lock on the way out of a failure as well.
        EXPECT_FALSE(plat::IsHandleLocked(handle));
        plat::DisposeHandle(handle);
    }
    // Covers the whole loop, so a handle left behind by any one refusal shows here.
    EXPECT_EQ(plat::LiveHandleCount(), handlesBefore);
}

} // namespace
