#pragma once
// A plug-in bundle opened by path: its PiPL resources become entries on the process-wide list
// (PSEntryPoint), which keeps them until this object is destroyed. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Bundle.h"
#include "platform/FileRef.h"
#include "pluginapi/SPBasic.h"

class PSEntryPoint;

class PSPlugin {
public:
    // With a path the bundle is loaded at once.
    explicit PSPlugin(const char* path = nullptr);
    ~PSPlugin();
    PSPlugin(const PSPlugin&) = delete;
    PSPlugin& operator=(const PSPlugin&) = delete;

    // Opens the bundle and registers the entries of its PiPL resources. A path that is not a
    // bundle, or a bundle without a resource map, gives no entries. The host's current resource
    // map is the same afterwards.
    void Load(const char* path);

    // The first entry of this plug-in with that kind, or with that name; null when none.
    PSEntryPoint* GetEntryPoint(int64_t kind) const;
    PSEntryPoint* GetEntryPoint(const std::string& name) const;

    // One PiPL resource: one entry, kept when it is a filter or automation with an entry name.
    // Every read stays inside the resource and inside its property: parsing ends at a property
    // that runs past the resource's end, and nothing of that property is kept.
    void ParsePiPL(const uint8_t* bytes, size_t size);

    plat::Bundle* GetBundle() const { return bundle_.get(); }

    // The SP Plug-ins and SP Access suites the host offers (defined with the other suites).
    static const SPPluginsSuite gSPPluginsSuite;
    static const SPAccessSuite gSPAccessSuite;
    // Empty when the path did not resolve.
    const plat::FileRef& GetFileSpec() const { return fileSpec_; }

private:
    void ReadPiPLResources();

    std::shared_ptr<plat::Bundle> bundle_;
    plat::FileRef fileSpec_;
};
