#pragma once
// Tables of host-scripting members and the requests they make: each row runs on a fresh test host
// with one document, and its result, its Plays and Gets (as DescriptorText lines, in call order)
// and the objects it left alive are checked.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosttest/MemberSweep.h"
#include "hosttest/TestHost.h"

namespace kvtest {

struct RequestRow {
    std::string name;
    // Prepares the host (documents, scripted answers); may be empty.
    std::function<void(TestHost&)> setUp;
    std::function<int32_t()> invoke;
    // Every Play and Get, in order; an alias prints as "alias" whatever its length.
    std::vector<std::string> requests;
    int32_t result = 0;
};

void CheckRequestTable(const std::vector<RequestRow>& rows);

// A reader fed with scripted answers to its Gets, in order; `check` runs the member and checks its
// result and out-parameters.
struct ReaderRow {
    std::string name;
    std::vector<ScriptedAnswer> answers;
    std::function<void()> check;
};

void CheckReaderTable(const std::vector<ReaderRow>& rows);

// A successful answer holding these items.
ScriptedAnswer Answer(ActionItemList items);
// A failed answer.
ScriptedAnswer Failure(OSErr code);

// The Plays and Gets the host saw, as CheckRequestTable prints them.
std::vector<std::string> RequestTexts(const TestHost& host);

// Sweep rows whose runs start with one open document, before the row's own set-up.
std::vector<SweepRow> WithDocument(std::vector<SweepRow> rows);

// Shorthands for expected lines.
std::string PropertyGet(const std::string& key, const std::string& container);
inline const std::string kTargetDocument = "'Dcmn' 'Ordn' 'Trgt'";
inline const std::string kTargetLayer = "'Lyr ' 'Ordn' 'Trgt'";
inline const std::string kApplication = "'capp' 'Ordn' 'Trgt'";

} // namespace kvtest
