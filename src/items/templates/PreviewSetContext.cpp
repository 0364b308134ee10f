/*
 * Turns a group's kind into its texts, its picture, its template sets and the templates in them.
 * title() doubles as the key of the query: queryDBForPreviewSet() matches it with the section's
 * name, while localizedTitle() is the text for display. previewSets() drops the retired sets from
 * that result and caches the rest; previews() then asks the factory for each set's templates, and
 * previewItemICs() wraps them in controllers. The vault is taken from the factory, so sets and
 * templates come from the same store.
 */
#include "items/templates/PreviewSetContext.h"

#include <algorithm>

#include "items/ItemInterationController.h"
#include "items/templates/PreviewFactory.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/dispatch/NSThread.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ErrorManagement.h"
#include "store/PREVIEW_SET.h"
#include "store/Vault.h"

namespace kestrin {

// The kind is not checked against the enum. An unknown one, say 9, gets the title "Others", and so
// the sets of kind 2, but an empty localised title and no icon.
std::shared_ptr<PreviewSetContext> PreviewSetContext::previewSetContext(int32_t kind,
                                                                      std::shared_ptr<PreviewFactory> templates) {
    platform::assertMainQueue();
    return std::make_shared<PreviewSetContext>(kind, std::move(templates));
}

// The vault is read from the member because the parameter has been moved from by then. This relies
// on templates_ being declared before vault_ in the class, since members are initialised in
// declaration order.
PreviewSetContext::PreviewSetContext(int32_t kind, std::shared_ptr<PreviewFactory> templates)
    : templates_(std::move(templates)), vault_(templates_->vault()), previewSetContext_(kind) {}

// Apart from "All", these names stay untranslated because the fetch compares them with stored
// section names; translating or rewording one would leave its group without matches.
std::string PreviewSetContext::title() const {
    platform::assertMainQueue();
    switch (previewSetContext_) {
        case Wallet:
            return "Wallet";
        case Computer:
            return "Computer";
        case Others:
            return "Others";
        case All:
            return platform::NSLocalizedString("All");
        case MostUsed:
            return "MostUsed";
        default:
            return "Others";
    }
}

std::string PreviewSetContext::localizedTitle() const {
    platform::assertMainQueue();
    switch (previewSetContext_) {
        case Wallet:
            return platform::NSLocalizedString("Wallet & Admin");
        case Computer:
            return platform::NSLocalizedString("Username / Password");
        case Others:
            return platform::NSLocalizedString("All Purpose Templates");
        case All:
            return platform::NSLocalizedString("All");
        case MostUsed:
            return platform::NSLocalizedString("Most used");
        default:
            return {};
    }
}

std::string PreviewSetContext::localizedDescription() const {
    platform::assertMainQueue();
    switch (previewSetContext_) {
        case Wallet:
            return platform::NSLocalizedString("Cards, IDs, bank account, ...");
        case Computer:
            return platform::NSLocalizedString("Web accounts, Emails, ...");
        case MostUsed:
            return platform::NSLocalizedString("Most used");
        default:
            return {};
    }
}

std::optional<std::string> PreviewSetContext::icon() const {
    platform::assertMainQueue();
    switch (previewSetContext_) {
        case Wallet:
            return "MenuIcon_Wallet.png";
        case Computer:
            return "MenuIcon_Login.png";
        case Others:
            return "MenuIcon_AllPurpose.png";
        default:
            return std::nullopt;
    }
}

const std::vector<std::string>& PreviewSetContext::deprecatedPreviewSets() {
    platform::assertMainQueue();
    static const std::vector<std::string> retired = {"DIY Card"};
    return retired;
}

// No value means the store was unavailable or the fetch failed; an empty vector means the fetch
// worked and found nothing. previewSets() relies on the difference.
std::optional<std::vector<std::shared_ptr<PREVIEW_SET>>> PreviewSetContext::queryDBForPreviewSet() const {
    platform::assertMainQueue();
    auto config = vault_->stores()->availableConfigContext();
    auto moc = config ? config->moc() : nullptr;
    if (!moc) return std::nullopt;
    if (!platform::NSThread::isMainThread())
        DDLogWarn(">>>>>!!!!!! Not calling executeFetchRequest from the main thread !!!!!! | {}: {} (l.{})", __FILE__,
                  __func__, __LINE__);
    platform::NSFetchRequest request(PREVIEW_SET::kEntityName);
    request.setSortDescriptors({platform::NSSortDescriptor("ORDER", true)});
    // The title of All is a translated word, not a section name, so that kind fetches without a
    // predicate.
    if (previewSetContext_ != All)
        request.setPredicate(
            platform::NSPredicate::predicateWithFormat("SECTION.NAME==%@", {platform::Value(title())}));
    platform::Error error;
    auto found = moc->executeFetchRequest(request, &error);
    if (!found) {
        ErrorManagement::displayCriticalError(error, "previewSetsForContext");
        return std::nullopt;
    }
    std::vector<std::shared_ptr<PREVIEW_SET>> sets;
    for (const auto& object : *found)
        if (auto set = std::dynamic_pointer_cast<PREVIEW_SET>(object)) sets.push_back(set);
    return sets;
}

const std::optional<std::vector<std::shared_ptr<PREVIEW_SET>>>& PreviewSetContext::previewSets() {
    platform::assertMainQueue();
    // Tests whether a fetch has succeeded, not whether it found sets: an empty result is cached
    // too, unlike the factory's list.
    if (internalPreviewSets_) return internalPreviewSets_;
    auto sets = queryDBForPreviewSet();
    // The member is still unset here, so the caller sees no value and the next call queries again.
    if (!sets) return internalPreviewSets_;
    const auto& retired = deprecatedPreviewSets();
    // Names must match exactly, and a set without a name is kept.
    std::erase_if(*sets, [&](const auto& set) {
        const auto name = set->NAME();
        return name && std::find(retired.begin(), retired.end(), *name) != retired.end();
    });
    internalPreviewSets_ = std::move(sets);
    return internalPreviewSets_;
}

std::vector<std::shared_ptr<ITEM>> PreviewSetContext::previews() {
    platform::assertMainQueue();
    // This path does not go through previewSets(), so templates of retired sets, or of no set, are
    // not filtered out.
    if (previewSetContext_ == All) return templates_->previewAvailableForUser();
    std::vector<std::shared_ptr<ITEM>> templates;
    // Without sets the result is empty. Otherwise the order is by set first, then the user's list
    // within each set: sets S1, S2 and a list a(S2), b(S1), c(S2) give b, a, c.
    if (const auto& sets = previewSets())
        for (const auto& set : *sets) {
            auto part = templates_->previewICForTemplateSet(set);
            templates.insert(templates.end(), part.begin(), part.end());
        }
    return templates;
}

std::vector<std::shared_ptr<ItemInterationController>> PreviewSetContext::previewItemICs() {
    platform::assertMainQueue();
    return PreviewFactory::itemICFromItems(previews());
}

}  // namespace kestrin
