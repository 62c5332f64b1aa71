/*
 * Counts the holders of a shared object, which also carries an untyped owner pointer; the release
 * that brings the count to zero deletes it.
 */
#include "shared/LumakMemoryObject.h"

void LumakMemoryObject::SetOwner(void* owner)
{
    owner_ = owner;
}

void* LumakMemoryObject::Owner() const
{
    return owner_;
}

void LumakMemoryObject::AddReference()
{
    ++referenceCount_;
}

int32_t LumakMemoryObject::ReferenceCount() const
{
    return referenceCount_;
}

void LumakMemoryObject::Release(LumakMemoryObject*& holder)
{
    if (holder && --holder->referenceCount_ == 0)
        delete holder;
    holder = nullptr;
}
