#pragma once
// Property-list values: the typed, reference-counted objects that preferences, bundles, string
// tables and preset files are made of. Arrays and dictionaries have reference semantics (two
// handles can share one container); deepCopy() makes an independent copy. A container is never
// put inside itself (directly or through its elements): such an append() or set() is ignored, as is
// appending null.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class PlistType { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary };

class Plist {
public:
    Plist() = default; // the null object

    static Plist boolean(bool value);
    static Plist integer(int64_t value);
    static Plist real(double value);
    static Plist string(std::string utf8);
    static Plist data(std::vector<uint8_t> bytes);
    static Plist date(double secondsSince1970);
    static Plist array();
    static Plist dictionary();

    PlistType type() const;
    bool isNull() const { return !node_; }
    explicit operator bool() const { return node_ != nullptr; }
    bool isNumber() const; // Integer or Real

    // Typed reads; each answers false (and leaves the output alone) when the type differs.
    bool getBool(bool& out) const;
    bool getInteger(int64_t& out) const; // a Real is truncated toward zero when it fits
    bool getReal(double& out) const;     // an Integer is converted
    bool getString(std::string& out) const;
    bool getData(std::vector<uint8_t>& out) const;
    bool getDate(double& secondsSince1970) const;

    // Reads that assume the type; they answer the type's empty value otherwise.
    const std::string& stringValue() const;
    const std::vector<uint8_t>& dataValue() const;

    // Arrays.
    size_t count() const; // elements of an array, entries of a dictionary, 0 otherwise
    Plist at(size_t index) const;
    void append(Plist value);
    // An index past the end appends; removing past the end does nothing.
    void insert(size_t index, Plist value);
    void removeAt(size_t index);

    // Dictionaries; keys are kept in ascending byte order.
    Plist get(std::string_view key) const;
    bool contains(std::string_view key) const;
    void set(std::string_view key, Plist value); // a null value removes the key
    bool remove(std::string_view key);
    std::vector<std::string> keys() const;

    Plist deepCopy() const;
    bool sameObject(const Plist& other) const { return node_ == other.node_; }
    friend bool operator==(const Plist& a, const Plist& b); // deep equality, Integer 1 != Real 1

    struct Node;

private:
    explicit Plist(std::shared_ptr<Node> node) : node_(std::move(node)) {}
    std::shared_ptr<Node> node_;
};

// Limits that keep a hostile file from exhausting memory or the stack.
struct PlistReadLimits {
    size_t maxBytes = 64u << 20;
    int maxDepth = 256;
};

// XML property-list text ("<?xml ...?><plist version="1.0">...</plist>"). Reading refuses
// document-type entities and anything beyond the limits; on failure it answers null and says why.
// Writing answers "" and says why when the value cannot be carried: null, text that is not UTF-8 or
// holds characters XML 1.0 forbids, a date outside years 0-9999, nesting deeper than the reader
// accepts by default.
std::string WritePlistXml(const Plist& value, std::string* error = nullptr);
Plist ReadPlistXml(std::string_view text, std::string* error = nullptr,
                   const PlistReadLimits& limits = {});

} // namespace plat
