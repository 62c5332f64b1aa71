#pragma once
// Whether the active document can take the effect: RGB at 8 or 16 bits per channel, with the
// composite channel as its target. A refused document has its alert shown here.

// 0 when the document goes on; -128 after the alert for a refused one.
int CheckDocumentForKestrovane();

// Alert numbers of the automation's string table.
inline constexpr long kAlertUnsupportedMode = 16101;
inline constexpr long kAlertNotComposite = 16103;
