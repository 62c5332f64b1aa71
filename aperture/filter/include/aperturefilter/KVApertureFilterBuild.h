#pragma once
// The edit plug-in's build of the filter: its description, which its bundle installs when loaded.

#include "shared/KVFilterBuild.h"

const KVFilterBuild& KVApertureFilterBuild();
