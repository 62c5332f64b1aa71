#pragma once
// Makes the layer the filter will edit the target layer, by edit mode (KVAutomationEditMode.h).
// A smart-object target is edited in place whatever the mode. 0, or the code of the first
// failing host call (logged); what was done before it stays in the document.

inline constexpr const char* kKestrovaneLayerName = "Kestrovane";

int PrepareDestinationLayer(int mode);
