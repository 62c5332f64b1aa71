#pragma once
// A fixed-length window over a stream of 8- or 16-bit samples: pushing a sample drops the oldest,
// so the list always holds the last `size` samples pushed (zeros before that).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>

#include "shared/LumakResultCodes.h"

template <typename Sample>
class CircularList {
    static_assert(std::is_same_v<Sample, uint8_t> || std::is_same_v<Sample, uint16_t>);

public:
    // Room for n + 1 samples, holding n zeros. 0; 1005 for n outside 1..2^30; 1002 when the
    // buffer cannot be had (the list is then empty).
    int Alloc(int n)
    {
        data_.reset();
        capacity_ = head_ = tail_ = size_ = 0;
        if (n < 1 || n > (1 << 30))
            return kLumakErrBadParameter;
        data_.reset(new (std::nothrow) Sample[size_t(n) + 1]());
        if (!data_)
            return kLumakErrOutOfMemory;
        capacity_ = n + 1;
        size_ = n;
        tail_ = n;
        return kLumakNoErr;
    }

    // Back to n zeros, as Alloc left the list.
    void Clear()
    {
        std::fill_n(data_.get(), capacity_, Sample(0));
        head_ = 0;
        tail_ = size_;
    }

    // Stores v after the newest sample; the oldest one goes when the list is full.
    void PushBack(Sample v)
    {
        data_[size_t(tail_)] = v;
        tail_ = next(tail_);
        if (tail_ == head_)
            head_ = next(head_);
    }

    int Size() const { return size_; }

    // The k-th oldest sample, 0 <= k < Size().
    Sample At(int k) const
    {
        const int i = head_ + k;
        return data_[size_t(i < capacity_ ? i : i - capacity_)];
    }

    // The samples oldest first, as the stretch up to the end of the buffer and the rest.
    std::span<const Sample> Older() const
    {
        const int end = head_ + size_ < capacity_ ? head_ + size_ : capacity_;
        return {data_.get() + head_, size_t(end - head_)};
    }
    std::span<const Sample> Newer() const
    {
        return {data_.get(), size_t(size_) - Older().size()};
    }

private:
    int next(int i) const { return i + 1 == capacity_ ? 0 : i + 1; }

    std::unique_ptr<Sample[]> data_;
    int capacity_ = 0;
    int head_ = 0;
    int tail_ = 0;
    int size_ = 0;
};
