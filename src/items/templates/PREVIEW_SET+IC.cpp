/*
 * Gives a template set's titles, size, item controllers and dictionary form, reading the record
 * afresh each time and leaving the choice of templates to PreviewFactory.
 */
#include "items/ItemInterationController.h"
#include "items/TemplateText.h"
#include "items/templates/PREVIEW_SET+IC.h"
#include "items/templates/PreviewFactory.h"
#include "platform/foundation/NSBundle.h"
#include "store/ITEM.h"
#include "store/PREVIEW_SET.h"

namespace kestrin::IC {

std::string englishTitle(const PREVIEW_SET& set) { return set.NAME().value_or(""); }

std::string title(const PREVIEW_SET& set) { return TemplateText::localize(set.NAME().value_or("")); }

// Counts the set's own items without asking PreviewFactory, so it need not equal the number of
// controllers from itemICs.
size_t previewCount(const PREVIEW_SET& set) { return set.ITEMS().size(); }

std::vector<std::shared_ptr<ItemInterationController>> itemICs(PreviewFactory& templates,
                                                               const std::shared_ptr<PREVIEW_SET>& set) {
    return PreviewFactory::itemICFromItems(templates.previewICForTemplateSet(set));
}

platform::Value toDictionary(const PREVIEW_SET& set) {
    platform::Value dictionary = platform::Value::Dictionary{};
    // The stored name goes in, not the localised title; a missing name or icon leaves its key out.
    if (auto name = set.NAME()) dictionary.set("title", *name);
    if (auto icon = set.ICON()) dictionary.set("iconFile", *icon);
    return dictionary;
}

}  // namespace kestrin::IC
