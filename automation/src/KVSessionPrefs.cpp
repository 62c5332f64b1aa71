/*
 * Ties the preferences base class to one fixed domain.
 */
#include "automation/KVSessionPrefs.h"

KVSessionPrefs::KVSessionPrefs() : LumakPreferences(kDomain) {}

KVSessionPrefs::~KVSessionPrefs() = default;
