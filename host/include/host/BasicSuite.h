#pragma once
// The host's basic suite: the door through which plug-ins acquire every other suite of the host
// by name and version. Handed to plug-ins in the filter record and the automation message.

#include "pluginapi/SPBasic.h"

extern const SPBasicSuite gHostBasicSuite;
