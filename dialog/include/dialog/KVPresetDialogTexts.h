#pragma once
// Texts of the preset dialogs from the filter's string table, with the English text where the
// filter bundle is not open (a host without it, or a test).

#include <string>

namespace KVPresetDialogTexts {

std::string Text(const char* key, const char* fallback);

// The alert sound, then a message saying why the typed preset or category name is refused.
void RefuseName(bool category, const std::string& name);

// The alert for a change of the preset library that failed: the text of the key, the name and
// the model's code.
void ReportFailure(const char* key, const char* fallback, const std::string& name, int code);

} // namespace KVPresetDialogTexts
