#pragma once
// Whether the current emulator is a test host that offers the further suites (TestHost::
// moreSuites): the action list, buffer, handle and colour-space suites. Kept apart from the basic
// suite so that code using the descriptor suites alone does not bring the host's globals along.

bool OffersMoreSuites();
void OfferMoreSuites(bool offered);
