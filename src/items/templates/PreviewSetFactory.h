#pragma once

#include <memory>
#include <optional>
#include <vector>

namespace kestrin {

class PreviewSetContext;
class TYPE_SECTION;

// The groups of template sets offered when creating an item. Main thread.
class PreviewSetFactory {
public:
    // All first when asked, then Computer, Wallet, Others.
    static std::vector<std::shared_ptr<PreviewSetContext>> availablePreviewSetContextWithAll(bool withAll);
    // Every TYPE_SECTION of the configuration store, in store order; none
    // after a fetch error (reported with the context "availableSection").
    static std::optional<std::vector<std::shared_ptr<TYPE_SECTION>>> availableSection();
};

}  // namespace kestrin
