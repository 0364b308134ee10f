/*
 * Offers web-site templates while a card is created: first the titles that continue the typed
 * text, then the title, icon and address for a chosen name. Both lookups walk webTemplates(),
 * which finds the template set on first use and caches its items in the one shared instance. The
 * cache has no lock, which is why access is tied to the main queue.
 */
#include "browser/WebSitesCardCreationAutoCompletionManager.h"

#include "items/ItemInterationController.h"
#include "items/templates/PREVIEW_SET+IC.h"
#include "items/templates/PreviewFactory.h"
#include "items/templates/PreviewSetContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/UnicodeText.h"
#include "store/ITEM.h"
#include "store/PREVIEW_SET.h"

namespace kestrin {

namespace {

constexpr const char* kURLFieldName = "Url";

std::shared_ptr<WebSitesCardCreationAutoCompletionManager>& shared() {
    static std::shared_ptr<WebSitesCardCreationAutoCompletionManager> instance =
        std::make_shared<WebSitesCardCreationAutoCompletionManager>();
    return instance;
}

std::string removingAll(std::string text, const std::string& part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

}  // namespace

std::shared_ptr<WebSitesCardCreationAutoCompletionManager> WebSitesCardCreationAutoCompletionManager::sharedInstance() {
    return shared();
}

void WebSitesCardCreationAutoCompletionManager::resetSharedInstance() {
    platform::assertMainQueue();
    // Drops only the cached templates; the instance stays, so pointers to it remain valid and the
    // next lookup rebuilds the list.
    shared()->webTemplates_.reset();
}

std::vector<std::shared_ptr<ItemInterationController>> WebSitesCardCreationAutoCompletionManager::webTemplates() {
    platform::assertMainQueue();
    auto manager = sharedInstance();
    // Only a set that was found is cached. When the group or the set is missing, the empty result
    // is not remembered and the next call searches again.
    if (manager->webTemplates_) return *manager->webTemplates_;
    // The web-site sets live in the "Computer" group of template sets.
    const auto templates = PreviewFactory::sharedInstance();
    auto group = PreviewSetContext::previewSetContext(PreviewSetContext::Computer, templates);
    if (!group || !group->previewSets()) return {};
    for (const auto& set : *group->previewSets()) {
        if (set && IC::englishTitle(*set) == kWebAccountsSetName) {
            manager->webTemplates_ = IC::itemICs(*templates, set);
            return *manager->webTemplates_;
        }
    }
    return {};
}

std::vector<std::string> WebSitesCardCreationAutoCompletionManager::templatesNamesMatchingWith(
    const std::string& text, int64_t count) {
    const std::string typed = platform::unicode::lowercase(removingAll(removingAll(text, "http://"), "www."));
    if (typed.empty()) return {};
    std::vector<std::string> titles;
    for (const auto& webTemplate : webTemplates()) {
        const auto url = webTemplate->getValueForFieldName(kURLFieldName);
        // A template without an address is not suggested.
        if (!url || url->empty()) continue;
        const auto title = webTemplate->title();
        if (!title) continue;
        const std::string lowered = platform::unicode::lowercase(*title);
        // The title must be longer than the typed text: "sho" suggests "Shop", but "shop" does
        // not, as nothing is left to complete. The title is returned in its own spelling.
        if (lowered.rfind(typed, 0) == 0 && platform::unicode::utf16Length(*title) > platform::unicode::utf16Length(typed))
            titles.push_back(*title);
    }
    // The count is compared as an unsigned number: a negative one keeps all.
    const auto limit = static_cast<uint64_t>(count);
    if (titles.size() > limit) titles.resize(static_cast<size_t>(limit));
    return titles;
}

platform::Value::Dictionary WebSitesCardCreationAutoCompletionManager::templateNeededInfoForCreationWithName(
    const std::string& name) {
    const std::string wanted = platform::unicode::lowercase(name);
    for (const auto& webTemplate : webTemplates()) {
        const auto title = webTemplate->title();
        // Looser than the suggestions: the name may stand anywhere in the title, and the first hit
        // wins. "mail" takes "Webmail" if that comes before "Mail", and an empty name takes the
        // first template with a title.
        if (!title || platform::unicode::lowercase(*title).find(wanted) == std::string::npos) continue;
        platform::Value::Dictionary info;
        info[kTitleKey] = platform::Value(*title);
        if (auto item = webTemplate->dbItem()) {
            if (auto icon = item->defaultIcon()) info[kIconKey] = platform::Value(*icon);
        }
        // Icon and address are left out when the template has none, so callers must test for those
        // keys; the title is present in every match. An empty dictionary means no match.
        if (auto url = webTemplate->getValueForFieldName(kURLFieldName)) info[kURLKey] = platform::Value(*url);
        return info;
    }
    return {};
}

}  // namespace kestrin
