#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Mutex.h"
#include "platform/foundation/ThreadAnnotations.h"

namespace kestrin {

class ITEM;
class ItemInterationController;
class PREVIEW_SET;
class Vault;

// The templates offered to the user (configuration-store ITEMs with
// IS_DEFAULT "P" that are available for the user, by section descending then
// order), fetched once per process and cached while not empty, and the
// in-memory lookups of that list by template set, section, type, identifier
// and search term. A factory reads the configuration store of the vault it
// is made with; the process's factory is made on the app's vault. Main
// thread, like the configuration store.
class PreviewFactory {
public:
    using Items = std::vector<std::shared_ptr<ITEM>>;
    using ItemICs = std::vector<std::shared_ptr<ItemInterationController>>;

    static std::shared_ptr<PreviewFactory> sharedInstance();
    // For tests: forgets the cached list.
    static void resetSharedInstance();

    // `vault` is never null.
    explicit PreviewFactory(std::shared_ptr<Vault> vault) : vault_(std::move(vault)) {}
    const std::shared_ptr<Vault>& vault() const { return vault_; }

    // The user's list of this factory's vault: cached once it holds a template.
    Items previewAvailableForUser();
    // Option 0: the templates whose localised title holds the term (all for an
    // empty term). Option 1: those that do not and are always searchable. Any
    // other option: none.
    Items previewICForSearch(const std::string& term, int option);
    // Controllers of the option-0 matches, then of the option-1 matches.
    ItemICs previewItemICSearch(const std::string& term);
    // The user's templates of the set, in list order.
    Items previewICForTemplateSet(const std::shared_ptr<PREVIEW_SET>& set);
    // The set's distinct sections (none counted as ""), ascending.
    std::vector<std::string> previewSectionForTemplateSet(const std::shared_ptr<PREVIEW_SET>& set);
    // The set's templates whose section is exactly the given one ("" does not match none).
    Items previewForSection(const std::string& section, const std::shared_ptr<PREVIEW_SET>& set);
    ItemICs previewItemICForTemplateSet(const std::shared_ptr<PREVIEW_SET>& set);
    static std::string localizedNameForSection(const std::string& section);
    static const std::vector<std::string>& availablePreviewSection();
    // The distinct sections of the whole list, ascending.
    std::vector<std::string> allPreviewSection();
    // The list's templates of the section; none or "" matches both "" and none.
    Items allPreviewForSection(const std::optional<std::string>& section);
    Items allPreviewForType(const std::string& typeName);
    ItemICs previewWithIDs(const std::vector<std::string>& identifiers);
    // Every template of the store that only the search rule keeps (not cached).
    Items previewAvailableAllOverTheWord() const;
    // Every template of the store (not cached).
    Items previewAvailableForTest() const;
    static ItemICs itemICFromItems(const Items& items);
    // Logs "<title> - <search rule>" per item.
    static void printITEMarray(const Items& items);

private:
    // Every template of this factory's store (not cached).
    Items templatesOfStore() const;

    const std::shared_ptr<Vault> vault_;
    platform::Mutex mutex_;
    Items previewAvailableForUser_ KESTRIN_GUARDED_BY(mutex_);
};

}  // namespace kestrin
