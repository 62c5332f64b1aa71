#include "engine/KVShapeBlurThread.h"

KVShapeBlurMutex KVShapeBlurThread::sMutex;
