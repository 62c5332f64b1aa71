#pragma once
// The edit plug-in's side of the photo application's edit interface: the factory standing for
// initWithAPIManager:, the principal class's calls behind it, and the query of the last failing
// image run. Exported from the module; every call stops exceptions at the boundary.
#include "aperture/ApertureEditAPI.h"
#include "pluginapi/PITypes.h"

extern "C" PI_EXPORT KVApertureEditObject* KVApertureEditCreate(const KVApertureAPIManager* apiManager,
                                                                const KVApertureEditPlugIn** calls);
extern "C" PI_EXPORT int KVApertureEditLastFailure(KVApertureEditFailure* failure);

class LKVApertureEdit;
// The session behind an object of the interface (tests and the stand-in application drive it).
LKVApertureEdit* SessionOf(KVApertureEditObject* object);
