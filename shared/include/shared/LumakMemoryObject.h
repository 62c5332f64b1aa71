#pragma once
// A reference-counted memory object whose contents are mapped into memory on demand. Not
// thread-safe: its users serialise every call.

#include <cstdint>

class LumakMemoryObject {
public:
    LumakMemoryObject() = default;
    virtual ~LumakMemoryObject() = default;
    LumakMemoryObject(const LumakMemoryObject&) = delete;
    LumakMemoryObject& operator=(const LumakMemoryObject&) = delete;

    // An opaque pointer of the creator's.
    virtual void SetOwner(void* owner);
    virtual void* Owner() const;

    // The contents' address (null on failure); every successful Map is balanced by one Unmap.
    virtual void* Map() = 0;
    virtual void Unmap() = 0;
    virtual uint64_t Size() const = 0;
    virtual void SetSize(uint64_t size) = 0;

    // The count is 1 after construction; a holder adds one and lets go with Release.
    void AddReference();
    int32_t ReferenceCount() const;
    // Drops the holder's reference, deleting the object at zero; the holder is null afterwards.
    static void Release(LumakMemoryObject*& holder);

private:
    void* owner_ = nullptr;
    int32_t referenceCount_ = 1;
};
