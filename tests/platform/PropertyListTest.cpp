/*
 * Tests the value type for property lists: which reads each type allows, how values compare, and
 * how arrays and dictionaries behave when shared. Copying a container value gives a second handle
 * to the same container, so a change through one shows through the other until deepCopy separates
 * them. That sharing would let a container end up inside itself, which the mutating calls must
 * therefore prevent. Calls that do not suit a value's type are ignored without an error, so the
 * tests look for unchanged content afterwards.
 */
#include "platform/PropertyList.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace plat {
namespace {

struct TypedCase {
    const char* name;
    Plist value;
    PlistType type;
};

TEST(PropertyList, EveryConstructorMakesItsOwnTypeAndOtherReadsRefuse)
{
    const TypedCase cases[] = {
        {"null", Plist(), PlistType::Null},
        {"boolean", Plist::boolean(true), PlistType::Boolean},
        {"integer", Plist::integer(7), PlistType::Integer},
        {"real", Plist::real(7.5), PlistType::Real},
        {"string", Plist::string("seven"), PlistType::String},
        {"data", Plist::data({7}), PlistType::Data},
        {"date", Plist::date(7), PlistType::Date},
        {"array", Plist::array(), PlistType::Array},
        {"dictionary", Plist::dictionary(), PlistType::Dictionary},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.type(), c.type);
        EXPECT_EQ(c.value.isNull(), c.type == PlistType::Null);
        // These start with values the cases do not hold, such as -1 and {9} against 7. A refused
        // read that still wrote its output would show in the checks on text, bytes and date.
        bool flag = false;
        int64_t integer = -1;
        double real = -1, date = -1;
        std::string text = "untouched";
        std::vector<uint8_t> bytes{9};
        EXPECT_EQ(c.value.getBool(flag), c.type == PlistType::Boolean);
        // Both number reads serve integers and reals alike, so they are compared with isNumber()
        // and not with a single type.
        EXPECT_EQ(c.value.getInteger(integer), c.value.isNumber());
        EXPECT_EQ(c.value.getReal(real), c.value.isNumber());
        EXPECT_EQ(c.value.getString(text), c.type == PlistType::String);
        EXPECT_EQ(c.value.getData(bytes), c.type == PlistType::Data);
        EXPECT_EQ(c.value.getDate(date), c.type == PlistType::Date);
        if (c.type != PlistType::String) {
            EXPECT_EQ(text, "untouched");
        }
        if (c.type != PlistType::Data) {
            EXPECT_EQ(bytes, std::vector<uint8_t>{9});
        }
        if (c.type != PlistType::Date) {
            EXPECT_EQ(date, -1);
        }
    }
}

TEST(PropertyList, NumbersConvertBetweenIntegerAndReal)
{
    int64_t integer = 0;
    // Truncates toward zero; rounding down would give -3.
    EXPECT_TRUE(Plist::real(-2.9).getInteger(integer));
    EXPECT_EQ(integer, -2);
    EXPECT_TRUE(Plist::real(2.9).getInteger(integer));
    EXPECT_EQ(integer, 2);
    // A real that no 64-bit integer holds is refused and the output stays.
    for (double unfit : {9223372036854775808.0, -1e19, std::nan(""),
                         std::numeric_limits<double>::infinity()}) {
        integer = 42;
        EXPECT_FALSE(Plist::real(unfit).getInteger(integer)) << unfit;
        EXPECT_EQ(integer, 42);
    }
    // The range is lopsided: -2^63 is the smallest 64-bit integer and is accepted, while 2^63,
    // first in the list above, is one more than the largest. The largest integer itself becomes
    // 2^63 as a double, so a "not greater than" test against it would let that value through.
    EXPECT_TRUE(Plist::real(-9223372036854775808.0).getInteger(integer));
    EXPECT_EQ(integer, std::numeric_limits<int64_t>::min());
    double real = 0;
    EXPECT_TRUE(Plist::integer(-3).getReal(real));
    EXPECT_EQ(real, -3.0);
}

TEST(PropertyList, ContainersAreSharedUntilDeepCopied)
{
    Plist inner = Plist::array();
    Plist outer = Plist::dictionary();
    outer.set("list", inner);
    Plist alias = outer;
    // Reaches alias by two shared steps: alias and outer are one dictionary, and its "list" entry
    // is the very array inner refers to.
    inner.append(Plist::integer(1));
    EXPECT_EQ(alias.get("list").count(), 1u);
    EXPECT_TRUE(alias.get("list").sameObject(inner));

    Plist copy = outer.deepCopy();
    EXPECT_EQ(copy, outer);
    EXPECT_FALSE(copy.get("list").sameObject(inner));
    // get returns a handle, so appending to this temporary changes the array stored in copy. inner
    // keeps its single element because deepCopy also copied the nested array.
    copy.get("list").append(Plist::integer(2));
    copy.set("extra", Plist::boolean(false));
    EXPECT_EQ(inner.count(), 1u);
    EXPECT_FALSE(outer.contains("extra"));
    EXPECT_NE(copy, outer);
}

TEST(PropertyList, EqualityIsDeepAndKeepsTypesApart)
{
    EXPECT_NE(Plist::integer(1), Plist::real(1.0));
    EXPECT_NE(Plist::integer(1), Plist::boolean(true));
    EXPECT_NE(Plist::date(5), Plist::real(5));
    EXPECT_NE(Plist::string(""), Plist());
    EXPECT_EQ(Plist(), Plist());
    // Unlike the == of doubles, so a list holding NaN can still equal its own copy.
    EXPECT_EQ(Plist::real(std::nan("")), Plist::real(std::nan("")));

    // Builds new containers on each call, so equality cannot come from comparing one object with
    // itself. The argument lies two levels down, where only a deep comparison finds it.
    auto build = [](int64_t last) {
        Plist dictionary = Plist::dictionary();
        Plist array = Plist::array();
        array.append(Plist::data({1, 2}));
        array.append(Plist::integer(last));
        dictionary.set("b", array);
        dictionary.set("a", Plist::string("x"));
        return dictionary;
    };
    EXPECT_EQ(build(3), build(3));
    EXPECT_NE(build(3), build(4));
}

TEST(PropertyList, DictionaryKeepsKeysInByteOrder)
{
    Plist dictionary = Plist::dictionary();
    // The accented key starts with byte 0xC3 and must come after the ASCII keys, which needs bytes
    // compared as unsigned. "B" (0x42) comes before "a" (0x61), and the empty key is first.
    for (const char* key : {"\xC3\xA9t\xC3\xA9", "b", "B", "a", ""})
        dictionary.set(key, Plist::boolean(true));
    EXPECT_EQ(dictionary.keys(),
              (std::vector<std::string>{"", "B", "a", "b", "\xC3\xA9t\xC3\xA9"}));

    dictionary.set("a", Plist::integer(2)); // replaces
    EXPECT_EQ(dictionary.get("a"), Plist::integer(2));
    dictionary.set("a", Plist()); // removes
    EXPECT_FALSE(dictionary.contains("a"));
    EXPECT_FALSE(dictionary.remove("a"));
    EXPECT_TRUE(dictionary.remove("b"));
    // Five keys less "a" and "b"; the failed removals changed nothing.
    EXPECT_EQ(dictionary.count(), 3u);
    EXPECT_TRUE(dictionary.get("missing").isNull());
}

TEST(PropertyList, ContainerOperationsOnOtherTypesDoNothing)
{
    Plist number = Plist::integer(1);
    number.append(Plist::integer(2));
    number.set("k", Plist::integer(2));
    EXPECT_EQ(number, Plist::integer(1));
    EXPECT_EQ(number.count(), 0u);
    EXPECT_TRUE(number.at(0).isNull());
    EXPECT_TRUE(number.keys().empty());
    EXPECT_EQ(number.stringValue(), "");
    EXPECT_TRUE(number.dataValue().empty());

    Plist array = Plist::array();
    // A null is never stored as an element, so the null that at() gives past the end cannot be
    // mistaken for one.
    array.append(Plist());
    EXPECT_EQ(array.count(), 0u);
    EXPECT_TRUE(array.at(5).isNull());
}

TEST(PropertyList, InsertAndRemoveByIndexInPlace)
{
    Plist array = Plist::array();
    const Plist alias = array;
    array.append(Plist::integer(2));
    array.insert(0, Plist::integer(1));
    array.insert(9, Plist::integer(3)); // past the end: appended
    // This null and the array itself on the next line are both refused. The contents went from 2
    // to 1, 2 and then 1, 2, 3, and stay so.
    array.insert(0, Plist());
    array.insert(0, array);
    EXPECT_EQ(alias.count(), 3u);
    for (int64_t i = 0; i < 3; ++i)
        EXPECT_EQ(alias.at(static_cast<size_t>(i)), Plist::integer(i + 1));
    // Index 3 is one past the last element and is ignored. Removing index 0 then leaves 2, 3.
    array.removeAt(3);
    array.removeAt(0);
    EXPECT_EQ(alias.count(), 2u);
    EXPECT_EQ(alias.at(0), Plist::integer(2));
    Plist number = Plist::integer(1);
    number.insert(0, Plist::integer(2));
    number.removeAt(0);
    EXPECT_EQ(number, Plist::integer(1));
}

TEST(PropertyList, ContainerIsNeverPutInsideItself)
{
    Plist array = Plist::array();
    array.append(array);
    EXPECT_EQ(array.count(), 0u);

    Plist dictionary = Plist::dictionary();
    Plist middle = Plist::array();
    // Makes middle reachable from dictionary, so the append that follows can be refused only by
    // searching the nested contents, not by comparing the two handles. A loop would keep a walk
    // such as deepCopy from ending.
    dictionary.set("middle", middle);
    middle.append(dictionary); // would close a loop through "middle"
    EXPECT_EQ(middle.count(), 0u);
    dictionary.set("self", dictionary);
    EXPECT_FALSE(dictionary.contains("self"));

    // The same container twice (no loop) is fine.
    Plist shared = Plist::array();
    middle.append(shared);
    middle.append(shared);
    EXPECT_EQ(middle.count(), 2u);
    // The copy must also come to an end and compare equal when one container is reached by two
    // ways.
    EXPECT_EQ(dictionary.deepCopy(), dictionary);
}

} // namespace
} // namespace plat
