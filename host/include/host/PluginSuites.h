#pragma once
// Behind PSPlugin's SP Plug-ins and SP Access suites: what the host tells a plug-in about its own
// bundle. The plug-in reference the host hands out is the address of the plug-in's entry on the
// process-wide list (PSEntryPoint). Main thread only.

#include "pluginapi/SPBasic.h"

class PSEntryPoint;

// The plug-in reference of an entry, and back: the kept entry that a reference names, or null for
// null and for anything that is no entry on the list (a stale or forged reference).
SPPluginRef PluginRefOf(PSEntryPoint* entry);
PSEntryPoint* EntryFromPluginRef(SPPluginRef plugin);
