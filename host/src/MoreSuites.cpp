/*
 * Keeps one process-wide switch, off until OfferMoreSuites turns it on.
 */
#include "host/MoreSuites.h"

namespace {
bool gOffered = false;
}

bool OffersMoreSuites() { return gOffered; }

void OfferMoreSuites(bool offered) { gOffered = offered; }
