#include "conduit/KVPaletteModel.h"
