#pragma once
// The edit plug-in's module as kv2-edit drives it: its exported runs and the query of the last
// failing run, with the two plug-ins it carries checked to be there.
#include <functional>
#include <optional>
#include <string>

#include "aperture/ApertureEditAPI.h"

struct EditRunner {
    // Image, preset (null for none): 0 for success.
    std::function<int(const char*, const char*)> apply;
    std::function<int(const char*, const char*)> edit;
    std::function<std::optional<KVApertureEditFailure>()> lastFailure;
    // The principal object's factory, for a session with the preset window.
    KVApertureEditCreateProc create = nullptr;
};

// The bundle folder beside the program: "<program's folder>/Kestrovane2ApertureEdit.plugin",
// else the build tree's "<program's folder>/../plugins/Kestrovane2ApertureEdit.plugin".
std::string DefaultEditBundlePath(const std::string& programPath);

// Null with the reason when the bundle, its module, its exports or one of its plug-ins is missing.
std::optional<EditRunner> LoadEditPlugIn(const std::string& bundlePath, std::string& error);
