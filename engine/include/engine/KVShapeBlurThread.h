#pragma once
// The lens blur's worker threads.

#include "engine/KVShapeBlurMutex.h"

class KVShapeBlurThread {
public:
    static KVShapeBlurMutex sMutex;
};
