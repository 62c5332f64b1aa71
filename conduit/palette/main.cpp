// The catalogue conduit program: one request per start; the parent reads the result's low eight
// bits as the exit status.
#include "conduit/KVPaletteMain.h"

int main(int argc, char** argv) { return KVPaletteMain(argc, argv) & 0xFF; }
