/*
 * Makes the groups of template sets to choose from and fetches the section records. A new group
 * holds just its kind, factory and vault, so making the groups reads no sets; each group does that
 * when its sets are first asked for.
 */
#include "items/templates/PreviewSetFactory.h"

#include "items/templates/PreviewSetContext.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ErrorManagement.h"
#include "store/TYPE_SECTION.h"

namespace kestrin {

std::vector<std::shared_ptr<PreviewSetContext>> PreviewSetFactory::availablePreviewSetContextWithAll(
    bool withAll, const std::shared_ptr<PreviewFactory>& templates) {
    platform::assertMainQueue();
    std::vector<std::shared_ptr<PreviewSetContext>> groups;
    if (withAll) groups.push_back(PreviewSetContext::previewSetContext(PreviewSetContext::All, templates));
    // This order is the order of the result and differs from the enum's, where Wallet comes first.
    // MostUsed is not among the groups made here.
    for (auto kind : {PreviewSetContext::Computer, PreviewSetContext::Wallet, PreviewSetContext::Others})
        groups.push_back(PreviewSetContext::previewSetContext(kind, templates));
    return groups;
}

std::optional<std::vector<std::shared_ptr<TYPE_SECTION>>> PreviewSetFactory::availableSection(const Vault& vault) {
    platform::assertMainQueue();
    auto config = vault.stores()->availableConfigContext();
    auto moc = config ? config->moc() : nullptr;
    // A missing context returns no value without a report, whereas a failed fetch is also
    // reported.
    if (!moc) return std::nullopt;
    platform::Error error;
    auto found = moc->executeFetchRequest(platform::NSFetchRequest(TYPE_SECTION::kEntityName), &error);
    if (!found) {
        ErrorManagement::displayCriticalError(error, "availableSection");
        return std::nullopt;
    }
    std::vector<std::shared_ptr<TYPE_SECTION>> sections;
    for (const auto& object : *found)
        if (auto section = std::dynamic_pointer_cast<TYPE_SECTION>(object)) sections.push_back(section);
    return sections;
}

}  // namespace kestrin
