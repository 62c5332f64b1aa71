/*
 * Implements a tree of typed values in which a Plist refers to its node through a shared pointer,
 * and an empty pointer stands for the null value. Getters find the wanted alternative in the
 * node's variant and report a mismatch through their result instead of throwing. Changes go
 * through append, insert and set, which refuse null elements and cycles, so the recursive walks
 * for comparing, copying and searching can rely on finite trees with a node at each element.
 * Calling a changing method on a value of the wrong type has no effect.
 */
#include "platform/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <variant>

namespace plat {
namespace {

// A type of its own keeps a date apart from a plain real in the variant, so a date and a real with
// the same number compare as different.
struct DateValue {
    double secondsSince1970;
};

using ArrayValue = std::vector<Plist>;
// std::less<> lets lookups take a string_view; std::string orders by unsigned bytes.
using DictionaryValue = std::map<std::string, Plist, std::less<>>;

// NaN equals NaN so that a value always equals its own copy.
bool SameReal(double a, double b)
{
    // Zero and negative zero count as equal here, since == treats them so.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The upper bound is exclusive because the largest int64_t, 2^63 - 1, has no exact double and
// would round up to 2^63, which no longer fits.
bool FitsInt64(double value)
{
    // 2^63 is exact in a double; NaN fails both comparisons.
    return value >= -9223372036854775808.0 && value < 9223372036854775808.0;
}

} // namespace

// The alternatives follow the order of PlistType after Null. Being a member, the node may look at
// the nodes of the values it holds, which the helpers below need.
struct Plist::Node {
    std::variant<bool, int64_t, double, std::string, std::vector<uint8_t>, DateValue, ArrayValue,
                 DictionaryValue>
        value;

    static const Node* Of(const Plist& plist) { return plist.node_.get(); }

    // True when `target` is `root` or lies somewhere below it.
    static bool Reaches(const Node& root, const Node* target)
    {
        // Compares addresses, not contents: two separate empty arrays are equal as values, yet
        // neither reaches the other.
        if (&root == target)
            return true;
        if (const auto* array = std::get_if<ArrayValue>(&root.value)) {
            for (const Plist& element : *array)
                if (Reaches(*Of(element), target))
                    return true;
        } else if (const auto* dictionary = std::get_if<DictionaryValue>(&root.value)) {
            for (const auto& [key, element] : *dictionary)
                if (Reaches(*Of(element), target))
                    return true;
        }
        return false;
    }

    // A container that holds itself would make copies, comparisons and files endless.
    static bool CanHold(const Node& container, const Plist& value)
    {
        // The null test comes first because Of(value) is dereferenced next. If b already holds a,
        // appending b to a walks down from b, finds a and is refused; appending a to itself fails
        // at the first step. The walk covers the whole tree below the value, so adding a large
        // tree costs time in proportion to its size.
        return value && !Reaches(*Of(value), &container);
    }

    static bool Equal(const Node& a, const Node& b);
};

namespace {

template <typename T>
const T* As(const std::shared_ptr<Plist::Node>& node)
{
    return node ? std::get_if<T>(&node->value) : nullptr;
}

template <typename T>
T* AsMutable(const std::shared_ptr<Plist::Node>& node)
{
    return node ? std::get_if<T>(&node->value) : nullptr;
}

// Leaves `out` untouched when the node is null or holds another type, so a caller's default
// survives a failed read.
template <typename T>
bool Read(const std::shared_ptr<Plist::Node>& node, T& out)
{
    const T* value = As<T>(node);
    if (value)
        out = *value;
    return value != nullptr;
}

// Returns a reference either into the node or to one shared empty object per type. The empty
// object lives until the program ends, but a reference into a node must not outlive that node.
template <typename T>
const T& ValueOrEmpty(const std::shared_ptr<Plist::Node>& node)
{
    static const T empty;
    const T* value = As<T>(node);
    return value ? *value : empty;
}

} // namespace

bool Plist::Node::Equal(const Node& a, const Node& b)
{
    // Equal indices guarantee that std::get below finds the same alternative and cannot throw.
    // They also make the comparison strict about types: integer 1 and real 1.0 differ.
    if (a.value.index() != b.value.index())
        return false;
    return std::visit(
        [&b](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            const T& right = std::get<T>(b.value);
            if constexpr (std::is_same_v<T, double>)
                return SameReal(left, right);
            else if constexpr (std::is_same_v<T, DateValue>)
                return SameReal(left.secondsSince1970, right.secondsSince1970);
            else
                return left == right; // containers compare their Plists, which recurse
        },
        a.value);
}

Plist Plist::boolean(bool value)
{
    // The static type of the argument picks the variant's alternative, here and in the factories
    // below, so bool, int64_t and double must arrive without a conversion to another number type.
    return Plist(std::make_shared<Node>(Node{value}));
}

Plist Plist::integer(int64_t value)
{
    return Plist(std::make_shared<Node>(Node{value}));
}

Plist Plist::real(double value)
{
    return Plist(std::make_shared<Node>(Node{value}));
}

Plist Plist::string(std::string utf8)
{
    return Plist(std::make_shared<Node>(Node{std::move(utf8)}));
}

Plist Plist::data(std::vector<uint8_t> bytes)
{
    return Plist(std::make_shared<Node>(Node{std::move(bytes)}));
}

Plist Plist::date(double secondsSince1970)
{
    return Plist(std::make_shared<Node>(Node{DateValue{secondsSince1970}}));
}

Plist Plist::array()
{
    return Plist(std::make_shared<Node>(Node{ArrayValue{}}));
}

Plist Plist::dictionary()
{
    return Plist(std::make_shared<Node>(Node{DictionaryValue{}}));
}

PlistType Plist::type() const
{
    // The cast depends on the variant's order: bool has index 0 and becomes 1, because null takes
    // the place before it. A new alternative needs a matching PlistType at the same position.
    return node_ ? static_cast<PlistType>(node_->value.index() + 1) : PlistType::Null;
}

bool Plist::isNumber() const
{
    PlistType kind = type();
    return kind == PlistType::Integer || kind == PlistType::Real;
}

bool Plist::getBool(bool& out) const
{
    return Read(node_, out);
}

bool Plist::getInteger(int64_t& out) const
{
    if (const double* real = As<double>(node_)) {
        // Must precede the cast, since converting NaN or an out-of-range double to int64_t is
        // undefined behaviour.
        if (!FitsInt64(*real))
            return false;
        out = static_cast<int64_t>(*real);
        return true;
    }
    return Read(node_, out);
}

bool Plist::getReal(double& out) const
{
    if (const int64_t* integer = As<int64_t>(node_)) {
        // Integers beyond 2^53 in size may be rounded: 9007199254740993 comes out as
        // 9007199254740992.
        out = static_cast<double>(*integer);
        return true;
    }
    return Read(node_, out);
}

bool Plist::getString(std::string& out) const
{
    return Read(node_, out);
}

bool Plist::getData(std::vector<uint8_t>& out) const
{
    return Read(node_, out);
}

bool Plist::getDate(double& secondsSince1970) const
{
    const DateValue* date = As<DateValue>(node_);
    if (date)
        secondsSince1970 = date->secondsSince1970;
    return date != nullptr;
}

const std::string& Plist::stringValue() const
{
    return ValueOrEmpty<std::string>(node_);
}

const std::vector<uint8_t>& Plist::dataValue() const
{
    return ValueOrEmpty<std::vector<uint8_t>>(node_);
}

size_t Plist::count() const
{
    if (const auto* array = As<ArrayValue>(node_))
        return array->size();
    if (const auto* dictionary = As<DictionaryValue>(node_))
        return dictionary->size();
    return 0;
}

// An index past the end and a value that is not an array both give null. As null is not stored in
// arrays, the result cannot be mistaken for an element.
Plist Plist::at(size_t index) const
{
    const auto* array = As<ArrayValue>(node_);
    return array && index < array->size() ? (*array)[index] : Plist();
}

void Plist::append(Plist value)
{
    auto* array = AsMutable<ArrayValue>(node_);
    if (array && Node::CanHold(*node_, value))
        array->push_back(std::move(value));
}

void Plist::insert(size_t index, Plist value)
{
    auto* array = AsMutable<ArrayValue>(node_);
    // An index past the end is cut down to the size, so inserting at 10 into three elements
    // appends at position 3.
    if (array && Node::CanHold(*node_, value))
        array->insert(array->begin() + static_cast<std::ptrdiff_t>(std::min(index, array->size())),
                      std::move(value));
}

void Plist::removeAt(size_t index)
{
    auto* array = AsMutable<ArrayValue>(node_);
    if (array && index < array->size())
        array->erase(array->begin() + static_cast<std::ptrdiff_t>(index));
}

// Null means that the key is absent or that this is not a dictionary, because set does not store
// null.
Plist Plist::get(std::string_view key) const
{
    const auto* dictionary = As<DictionaryValue>(node_);
    if (!dictionary)
        return {};
    auto found = dictionary->find(key);
    return found != dictionary->end() ? found->second : Plist();
}

bool Plist::contains(std::string_view key) const
{
    const auto* dictionary = As<DictionaryValue>(node_);
    return dictionary && dictionary->find(key) != dictionary->end();
}

// Adds or replaces an entry, and a null value removes the key. A value that would close a cycle is
// ignored, and an entry already under the key then keeps its old value.
void Plist::set(std::string_view key, Plist value)
{
    auto* dictionary = AsMutable<DictionaryValue>(node_);
    if (!dictionary)
        return;
    if (!value) {
        remove(key);
        return;
    }
    if (!Node::CanHold(*node_, value))
        return;
    auto found = dictionary->find(key);
    if (found != dictionary->end())
        found->second = std::move(value);
    else
        dictionary->emplace(std::string(key), std::move(value));
}

bool Plist::remove(std::string_view key)
{
    auto* dictionary = AsMutable<DictionaryValue>(node_);
    if (!dictionary)
        return false;
    auto found = dictionary->find(key);
    if (found == dictionary->end())
        return false;
    dictionary->erase(found);
    return true;
}

// The names come in the map's order, by unsigned bytes, so "B" precedes "a". Anything but a
// dictionary gives an empty list.
std::vector<std::string> Plist::keys() const
{
    std::vector<std::string> names;
    if (const auto* dictionary = As<DictionaryValue>(node_)) {
        names.reserve(dictionary->size());
        for (const auto& [key, value] : *dictionary)
            names.push_back(key);
    }
    return names;
}

// Rebuilds the containers recursively so that later changes to the copy do not show in the source.
// A node that occurs twice in the source becomes two separate nodes in the copy.
Plist Plist::deepCopy() const
{
    if (!node_)
        return {};
    // Fresh containers cannot hold themselves, so the elements go in without the check.
    if (const auto* array = As<ArrayValue>(node_)) {
        ArrayValue elements;
        elements.reserve(array->size());
        for (const Plist& element : *array)
            elements.push_back(element.deepCopy());
        return Plist(std::make_shared<Node>(Node{std::move(elements)}));
    }
    if (const auto* dictionary = As<DictionaryValue>(node_)) {
        DictionaryValue entries;
        // The source is walked in key order, so each new entry belongs at the end and the hint
        // spares a search.
        for (const auto& [key, element] : *dictionary)
            entries.emplace_hint(entries.end(), key, element.deepCopy());
        return Plist(std::make_shared<Node>(Node{std::move(entries)}));
    }
    // Scalars, strings, data and dates hold no other nodes, so copying the node itself is enough.
    return Plist(std::make_shared<Node>(*node_));
}

bool operator==(const Plist& a, const Plist& b)
{
    // Settles two nulls as well as two handles to one node, without walking the tree. After it, a
    // null on one side only means unequal.
    if (a.node_ == b.node_)
        return true;
    return a.node_ && b.node_ && Plist::Node::Equal(*a.node_, *b.node_);
}

} // namespace plat
