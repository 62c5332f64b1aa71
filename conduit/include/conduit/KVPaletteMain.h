#pragma once
// The conduit program's entry: one request per process, its result the exit status.

#include <ctime>
#include <string>

// 0 when this process may go on, 2000 when another conduit runs and was brought to the front,
// 1016 when the single-instance name cannot be taken at all.
int EnforceSingleAppInstance();

// The log's first line, which each accepted start writes: the build kind and the launch time.
std::string KVPaletteBanner(time_t launched);

// main's work: the banner, the argument checks, the argument list and the request.
int KVPaletteMain(int argc, char** argv);
