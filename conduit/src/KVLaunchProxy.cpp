#include "conduit/KVLaunchProxy.h"
