#include "conduit/KVPaletteController.h"
