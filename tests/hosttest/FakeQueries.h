#pragma once
// The fake application's answers to Get: the whole object a reference names, or, when the
// reference leads with a 'Prpr' element, that property alone. A property the object does not
// have is answered with kFakeNoSuchObject, as is a reference to nothing.

#include "hosttest/FakeApplication.h"

namespace kvtest {

class FakeQueries {
public:
    explicit FakeQueries(FakeApplication& app) : app_(app) {}
    ScriptedAnswer Get(const PIActionReferenceRecord& reference);

private:
    std::optional<ActionItemList> ObjectAt(const PIActionReferenceRecord& reference, size_t at);
    ActionItemList ApplicationItems();
    ActionItemList DocumentItems(const FakeDocument& document);
    ActionItemList LayerItems(FakeDocument& document, const FakeLayer& layer);

    FakeApplication& app_;
};

} // namespace kvtest
