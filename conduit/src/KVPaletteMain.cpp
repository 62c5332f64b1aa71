#include "conduit/KVPaletteMain.h"
