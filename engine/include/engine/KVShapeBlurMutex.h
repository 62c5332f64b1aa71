#pragma once
// The lens-blur lock: workers hold it shared while they read the model, kernel tables and masks;
// the main thread takes it exclusively to change what they read (mask parameters, brush bytes,
// brush and selection textures). Never wait for a worker while holding it exclusively.

#include <shared_mutex>

class KVShapeBlurMutex {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    void LockShared() { m_mutex.lock_shared(); }
    void UnlockShared() { m_mutex.unlock_shared(); }

    // For std::unique_lock and std::shared_lock.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    void lock_shared() { LockShared(); }
    void unlock_shared() { UnlockShared(); }

private:
    std::shared_mutex m_mutex;
};
