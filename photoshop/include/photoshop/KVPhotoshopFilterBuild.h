#pragma once
// The image editor's build of the filter: its description, which its bundle installs when loaded.

#include "shared/KVFilterBuild.h"

const KVFilterBuild& KVPhotoshopFilterBuild();
