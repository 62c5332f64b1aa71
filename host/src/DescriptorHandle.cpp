/*
 * Turns a descriptor's item list into a flat big-endian byte stream and back, and keeps such
 * streams in platform handles. A stream is the magic number, a 32-bit count and that many items,
 * each a key, a type and a payload whose layout depends on the type; objects and lists hold a
 * further count and items. Writer and reader walk this recursively and must agree field by field.
 * Writing reports failure through return values, while reading throws a private exception that
 * DecodeDescriptorItems turns into an empty result.
 */
#include "host/DescriptorHandle.h"

#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/BigEndian.h"
#include "platform/Handle.h"

namespace {

// Key, type and the smallest payload (a boolean's byte): no count may promise more items than
// this many bytes can hold.
constexpr size_t kSmallestItemSize = 9;

// ---- Writing ----

class DescriptorWriter {
public:
    // The depth is 1 for the outermost list and grows by one for each nested object or list; the
    // reader applies the same limit. A false result may leave a half-written stream in bytes_, so
    // the caller must drop the writer.
    bool WriteList(const ActionItemList& items, int depth)
    {
        if (depth > kMaxDescriptorDepth || !FitsLength(items.size()))
            return false;
        Append32(static_cast<uint32_t>(items.size()));
        for (const _Descriptor& item : items) {
            if (!WriteItem(item, depth))
                return false;
        }
        return true;
    }

    void Append32(uint32_t value) { plat::AppendBigEndian32(bytes_, value); }
    // Moves the buffer out, so this is the last call on a writer.
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    static bool FitsLength(size_t length) { return length <= std::numeric_limits<uint32_t>::max(); }

    void Append64(uint64_t value)
    {
        Append32(static_cast<uint32_t>(value >> 32));
        Append32(static_cast<uint32_t>(value));
    }

    bool AppendSized(const void* data, size_t length)
    {
        if (!FitsLength(length))
            return false;
        Append32(static_cast<uint32_t>(length));
        const auto* first = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), first, first + length);
        return true;
    }

    // The order of the Append calls in each case is the format: ReadItem takes the same fields in
    // the same order, so a change here needs one there. A type without a case fails the whole
    // encoding instead of being skipped.
    bool WriteItem(const _Descriptor& item, int depth)
    {
        Append32(item.key);
        Append32(item.type);
        switch (item.type) {
        case typeInteger:
        case typeType:
        case typeGlobalClass:
            Append32(item.LowCode());
            return true;
        case typeInteger64:
            Append64(item.value);
            return true;
        case typeFloat:
            Append64(std::bit_cast<uint64_t>(item.number));
            return true;
        case typeUnitFloat:
            Append32(item.LowCode());
            Append64(std::bit_cast<uint64_t>(item.number));
            return true;
        case typeBoolean:
            bytes_.push_back(static_cast<uint8_t>(item.value));
            return true;
        case typeEnumerated:
            Append32(item.LowCode());
            Append32(item.HighCode());
            return true;
        case typeActionReference:
            Append32(item.reference.desiredClass);
            Append32(item.reference.form);
            Append32(item.reference.value);
            return true;
        case typeChar:
            return AppendSized(item.text.data(), item.text.size());
        case typeRawData:
            return AppendSized(item.data.data(), item.data.size());
        case typeObject:
        case typeGlobalObject:
            Append32(item.LowCode());
            return WriteList(item.object, depth + 1);
        case typeValueList:
            return WriteList(item.object, depth + 1);
        default:
            return false;
        }
    }

    std::vector<uint8_t> bytes_;
};

// ---- Reading ----

struct MalformedDescriptor {};

// A cursor over bytes it does not own. Every read goes through Take, so position_ never passes the
// end and Remaining cannot wrap below zero.
class DescriptorReader {
public:
    explicit DescriptorReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    ActionItemList ReadList(int depth)
    {
        if (depth > kMaxDescriptorDepth)
            throw MalformedDescriptor{};
        const uint32_t count = Read32();
        // With a single boolean item 9 bytes follow the count, so 9 / 9 allows a count of 1 and
        // refuses 2. A huge count is thus refused before the loop starts.
        if (count > Remaining() / kSmallestItemSize)
            throw MalformedDescriptor{};
        ActionItemList items;
        for (uint32_t index = 0; index < count; ++index)
            items.push_back(ReadItem(depth));
        return items;
    }

    uint32_t Read32() { return plat::ReadBigEndian32(Take(4).data()); }
    size_t Remaining() const { return bytes_.size() - position_; }

private:
    std::span<const uint8_t> Take(size_t length)
    {
        // Compared with what is left, not by adding length to position_, so that a very large
        // length cannot wrap around.
        if (length > Remaining())
            throw MalformedDescriptor{};
        auto taken = bytes_.subspan(position_, length);
        position_ += length;
        return taken;
    }

    uint64_t Read64()
    {
        // The high half needs its own statement: the operands of | have no fixed order of
        // evaluation, so reading both in one expression could swap the halves.
        const uint64_t high = Read32();
        return high << 32 | Read32();
    }

    double ReadDouble() { return std::bit_cast<double>(Read64()); }

    std::span<const uint8_t> ReadSized() { return Take(Read32()); }

    std::string ReadText()
    {
        auto bytes = ReadSized();
        if (std::memchr(bytes.data(), 0, bytes.size()))
            throw MalformedDescriptor{};
        return std::string(bytes.begin(), bytes.end());
    }

    std::vector<uint8_t> ReadData()
    {
        auto bytes = ReadSized();
        if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            throw MalformedDescriptor{};
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    PIActionReferenceRecord ReadReference()
    {
        PIActionReferenceRecord reference;
        reference.desiredClass = Read32();
        reference.form = Read32();
        reference.value = Read32();
        return reference;
    }

    _Descriptor ReadItem(int depth)
    {
        const DescriptorKeyID key = Read32();
        const DescriptorTypeID type = Read32();
        switch (type) {
        case typeInteger:
            // The cast brings the sign back: 0xFFFFFFFF becomes -1.
            return MakeIntegerItem(key, static_cast<int32_t>(Read32()));
        case typeType:
        case typeGlobalClass:
            return MakeClassItem(key, type, Read32());
        case typeInteger64:
            return MakeInteger64Item(key, static_cast<int64_t>(Read64()));
        case typeFloat:
            return MakeFloatItem(key, ReadDouble());
        case typeUnitFloat: {
            // Read into a local first, because C++ leaves the order of evaluating arguments open
            // and the unit precedes the number in the stream. The enum type and the class ID below
            // are read ahead for the same reason.
            const DescriptorUnitID unit = Read32();
            return MakeUnitFloatItem(key, unit, ReadDouble());
        }
        case typeBoolean:
            return MakeBooleanItem(key, Take(1)[0]);
        case typeEnumerated: {
            const DescriptorEnumTypeID enumType = Read32();
            return MakeEnumeratedItem(key, enumType, Read32());
        }
        case typeActionReference:
            return MakeReferenceItem(key, ReadReference());
        case typeChar:
            return MakeStringItem(key, ReadText());
        case typeRawData:
            return MakeDataItem(key, ReadData());
        case typeObject:
        case typeGlobalObject: {
            const DescriptorClassID classID = Read32();
            return MakeObjectItem(key, type, classID, ReadList(depth + 1));
        }
        case typeValueList:
            return MakeListItem(key, ReadList(depth + 1));
        default:
            throw MalformedDescriptor{};
        }
    }

    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

// Restores the lock state a handle had before we read it: locks do not nest, so unlocking a
// handle the plug-in had locked would pull its address away.
class HandleReadLock {
public:
    // Members are initialised in the order of their declaration, so wasLocked_ must stay declared
    // before address_; otherwise it would record the lock taken here.
    explicit HandleReadLock(PIDescriptorHandle handle)
        : handle_(handle), wasLocked_(plat::IsHandleLocked(handle)),
          address_(static_cast<const uint8_t*>(plat::LockHandle(handle)))
    {
    }
    ~HandleReadLock()
    {
        if (address_ && !wasLocked_)
            plat::UnlockHandle(handle_);
    }
    HandleReadLock(const HandleReadLock&) = delete;
    HandleReadLock& operator=(const HandleReadLock&) = delete;

    const uint8_t* Address() const { return address_; }

private:
    PIDescriptorHandle handle_;
    bool wasLocked_;
    const uint8_t* address_;
};

} // namespace

// An empty list is valid and gives 8 bytes, the magic number and a count of zero.
std::optional<std::vector<uint8_t>> EncodeDescriptorItems(const ActionItemList& items)
{
    DescriptorWriter writer;
    writer.Append32(kDescriptorHandleMagic);
    if (!writer.WriteList(items, 1))
        return std::nullopt;
    return writer.Take();
}

std::optional<ActionItemList> DecodeDescriptorItems(std::span<const uint8_t> bytes)
{
    try {
        DescriptorReader reader(bytes);
        if (reader.Read32() != kDescriptorHandleMagic)
            return std::nullopt;
        ActionItemList items = reader.ReadList(1);
        // The outermost list must use up the stream exactly; leftover bytes make the whole result
        // empty.
        if (reader.Remaining() != 0)
            return std::nullopt;
        return items;
    } catch (const MalformedDescriptor&) {
        return std::nullopt;
    }
}

// Null means the items cannot be encoded, while a failed allocation throws, so a caller can tell
// the two apart. The handle is returned unlocked and belongs to the caller.
PIDescriptorHandle MakeDescriptorHandle(const ActionItemList& items)
{
    auto bytes = EncodeDescriptorItems(items);
    if (!bytes)
        return nullptr;
    PIDescriptorHandle handle = plat::NewHandle(static_cast<int64_t>(bytes->size()));
    if (!handle)
        throw std::bad_alloc();
    std::memcpy(plat::LockHandle(handle), bytes->data(), bytes->size());
    plat::UnlockHandle(handle);
    return handle;
}

std::optional<ActionItemList> ReadDescriptorHandle(PIDescriptorHandle handle)
{
    if (!plat::IsLiveHandle(handle))
        return std::nullopt;
    // Holds the address steady until decoding is done. The items own copies of their text and
    // data, so nothing points into the handle once the lock ends.
    HandleReadLock lock(handle);
    if (!lock.Address())
        return std::nullopt;
    const auto size = static_cast<size_t>(plat::HandleSize(handle));
    return DecodeDescriptorItems(std::span(lock.Address(), size));
}
