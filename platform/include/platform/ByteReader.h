#pragma once
// A cursor over bytes from outside: every read is checked against the end.

#include <cstddef>
#include <cstdint>

#include "platform/BigEndian.h"

namespace plat {

class ByteReader {
public:
    ByteReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

    size_t Position() const { return position_; }
    size_t Remaining() const { return size_ - position_; }

    bool Read16(uint16_t& value)
    {
        const uint8_t* at = nullptr;
        if (!Take(2, at))
            return false;
        value = ReadBigEndian16(at);
        return true;
    }

    bool Read32(uint32_t& value)
    {
        const uint8_t* at = nullptr;
        if (!Take(4, at))
            return false;
        value = ReadBigEndian32(at);
        return true;
    }

    // The next `count` bytes, or false when fewer remain (the cursor then stays).
    bool Take(size_t count, const uint8_t*& at)
    {
        if (count > Remaining())
            return false;
        at = bytes_ + position_;
        position_ += count;
        return true;
    }

    bool Skip(size_t count)
    {
        const uint8_t* ignored = nullptr;
        return Take(count, ignored);
    }

private:
    const uint8_t* bytes_;
    size_t size_;
    size_t position_ = 0;
};

} // namespace plat
