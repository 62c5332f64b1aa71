#pragma once
// Helpers of the tests that run probe plug-ins in the emulated host.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

#include "host/ImageInfo.h"
#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"

// The counters of the invert probe (InvertProbeCount).
enum InvertProbeCounter { kFinishCalls, kContinueCalls, kBands, kPlayResult, kGotResult, kRectKept };

// A symbol of a probe module, looked up in the module its bundle loaded.
template <class Function>
Function* ProbeSymbol(const PSPlugin& plugin, const char* bundle, const char* module, const char* name)
{
    plugin.GetBundle()->functionPointer(name); // loads the module
    const std::string path = std::string(bundle) + "/Contents/Linux/" + module + ".so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    EXPECT_NE(handle, nullptr) << path;
    auto* symbol = handle ? reinterpret_cast<Function*>(dlsym(handle, name)) : nullptr;
    if (handle)
        dlclose(handle);
    return symbol;
}

inline PSEntryPoint* EntryNamed(const PSPlugin& plugin, const char* name)
{
    PSEntryPoint* entry = plugin.GetEntryPoint(std::string(name));
    EXPECT_NE(entry, nullptr) << name;
    return entry;
}

// The geometry of an interleaved document at `resolution` pixels per inch.
inline ImageInfo MakeInfo(int16_t mode, int16_t planes, int bytesPerSample, int16_t height, int16_t width,
                          float resolution = 72)
{
    ImageInfo info;
    info.mode = mode;
    info.planes = planes;
    info.bytesPerPixel = int64_t{planes} * bytesPerSample;
    info.rowBytes = info.bytesPerPixel * width;
    info.bounds = Rect16{0, 0, height, width};
    info.resolutionUnit = 1;
    info.hResolution = info.vResolution = resolution;
    return info;
}
