/*
 * Passes this class's own domain to the preferences base, nothing else.
 */
#include "shared/KVSessionPrefs.h"

KVSessionPrefs::KVSessionPrefs() : LumakPreferences(kDomain) {}

KVSessionPrefs::~KVSessionPrefs() = default;
