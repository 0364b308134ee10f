#include "shell/AwaitingServices.h"

namespace kestrin {

// A slot added to the class is added to the list below too.
static_assert(sizeof(AwaitingServices) == 10 * sizeof(std::function<void()>),
              "every slot is listed in forEachSlot");

void AwaitingServices::forEachSlot(
    const std::function<void(const std::string& name, bool installed)>& visit) const {
    // Each default is a lambda of its own type: a slot holds its default
    // exactly when the function in it has the default's type. An emptied
    // slot answers nothing and counts as not installed.
    const AwaitingServices defaults;
    auto differs = [](const auto& initial, const auto& current) {
        return current && current.target_type() != initial.target_type();
    };
#define KESTRIN_SLOT(name) visit(#name, differs(defaults.name, name))
    KESTRIN_SLOT(initDropBoxKey);
    KESTRIN_SLOT(startActivityStatusManager);
    KESTRIN_SLOT(handleDropboxAccountLinking);
    KESTRIN_SLOT(handleCrashClientURL);
    KESTRIN_SLOT(handleSharingLink);
    KESTRIN_SLOT(manageiCloudAvailabilityAndAccountChange);
    KESTRIN_SLOT(importPendingSharingLink);
    KESTRIN_SLOT(startAllSynchronizations);
    KESTRIN_SLOT(hideActivityStatusTemporarily);
    KESTRIN_SLOT(showActivityStatusBack);
#undef KESTRIN_SLOT
}

}  // namespace kestrin
