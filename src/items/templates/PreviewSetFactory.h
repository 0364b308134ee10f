#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "store/Vault.h"

namespace kestrin {

class PreviewFactory;
class PreviewSetContext;
class TYPE_SECTION;

// The groups of template sets offered when creating an item, from the
// configuration store of the vault given (the app's when none is) or of the
// template factory's vault. Main thread.
class PreviewSetFactory {
public:
    // All first when asked, then Computer, Wallet, Others.
    static std::vector<std::shared_ptr<PreviewSetContext>> availablePreviewSetContextWithAll(
        bool withAll, const std::shared_ptr<PreviewFactory>& templates);
    // Every TYPE_SECTION of the configuration store, in store order; none
    // after a fetch error (reported with the context "availableSection").
    static std::optional<std::vector<std::shared_ptr<TYPE_SECTION>>> availableSection(
        const Vault& vault = *Vault::app());
};

}  // namespace kestrin
