/*
 * Ties the general preferences store to this class's own domain.
 */
#include "shared/KVPreferences.h"

KVPreferences::KVPreferences() : LumakPreferences(kDomain)
{
}
