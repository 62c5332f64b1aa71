#include "conduit/KVArgList.h"
