// SectionCategoryInteractionController: texts and icons of a section, its
// place among the visible sections, and its remembered collapsed state.
#include <string_view>

#include "items/CategoryInteractionController.h"
#include "items/IconGlyphs.h"
#include "items/SectionCategoryDataSource.h"
#include "items/SectionCategoryInteractionController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/NSURL+file_information.h"

namespace kestrin {

namespace {

// Fills the "%d" places of a (translated) text in order; the text is never
// used as a printf format, so a translation cannot break the call.
std::string fillNumbers(const std::string& format, std::initializer_list<int64_t> numbers) {
    // Numbers are matched by position, so a translation has to keep their sequence: "%d
    // categories,%d cards" with 3 and 41 gives "3 categories,41 cards". A "%d" left over when the
    // numbers run out stays in the text, and a surplus number is dropped.
    std::string out;
    auto next = numbers.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && next != numbers.end()) {
            out += std::to_string(*next++);
            // Steps over the 'd'; the loop's own increment has only passed the '%'.
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text. This matters when `to` contains `from`, as
    // "-dark.png" contains ".png": starting again at the same place would find it without end.
    // `from` must not be empty, since an empty text is found at every position.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string SectionCategoryInteractionController::nbCategoryNbItem() const {
    platform::assertMainQueue();
    return fillNumbers(platform::NSLocalizedString("%d categories,%d cards"),
                       {static_cast<int64_t>(categoryICCount()), totalNumberOfCard()});
}

std::string SectionCategoryInteractionController::description() const {
    platform::assertMainQueue();
    return title() + " (" + nbCategoryNbItem() + ")";
}

// The two blanks are there even without an icon text, so the config section reads "  Config DB".
std::string SectionCategoryInteractionController::titleWithIcon() const { return iconForIcoMoon() + "  " + title(); }

// "IconCategory_Box.png" becomes "IconCategory_Box-dark.png"; a section without an icon still
// gives an empty text.
std::string SectionCategoryInteractionController::darkIcon() const { return replaceAll(icon(), ".png", "-dark.png"); }

// The section key is not looked at, so any section gets the local picture. The names repeat those
// in icon and have to be changed together with them.
std::string SectionCategoryInteractionController::iconLocal() const {
    platform::assertMainQueue();
    return platform::DeviceProfile::current().idiom == platform::DeviceProfile::Idiom::Pad
               ? "IconSectionCategory_iPad.png"
               : "IconSectionCategory_iPhone.png";
}

std::string SectionCategoryInteractionController::iconForIcoMoon() const {
    platform::assertMainQueue();
    if (sectionKey_ == kLocalSectionKey) return IconGlyphs::stringForIconName(IconGlyphs::kIconDesktop);
    if (sectionKey_ == kSearchViewsSectionKey) return IconGlyphs::stringForIconName(IconGlyphs::kIconCog);
    return "";
}

int64_t SectionCategoryInteractionController::fileSize() const {
    platform::assertMainQueue();
    int64_t total = 0;
    if (auto categories = categorieICs())
        for (const auto& category : *categories) total += category->fileSize();
    return total;
}

std::string SectionCategoryInteractionController::localizedTotalSize() const {
    platform::assertMainQueue();
    return file_information::formatSize(fileSize());
}

bool SectionCategoryInteractionController::isFirstSection() const {
    platform::assertMainQueue();
    auto sections = SectionCategoryDataSource::DEPRECATED_visbleSections(vault_);
    // The emptiness test must come first, as front on an empty vector is undefined. Sections are
    // compared by key, so this object need not be the one in the list.
    return !sections.empty() && sections.front()->isEqual(*this);
}

std::shared_ptr<SectionCategoryInteractionController>
SectionCategoryInteractionController::closestSectionContainingCategoryICorFavorite(
    const CategoryInteractionController& categoryIC) {
    platform::assertMainQueue();
    // A section counts only if it can offer a neighbour: one that holds the category alone is
    // passed over, and the search goes on to the next.
    for (const auto& section : SectionCategoryDataSource::DEPRECATED_visbleSections(categoryIC.vault()))
        if (section->closestCategoryFromCategoryIC(categoryIC)) return section;
    return SectionCategoryInteractionControllerWithSectionKey(kSearchViewsSectionKey, categoryIC.vault());
}

std::shared_ptr<CategoryInteractionController>
SectionCategoryInteractionController::closestCategoryFromCategoryICorFavorite(
    const CategoryInteractionController& categoryIC) {
    platform::assertMainQueue();
    // Walks the sections in the same sequence as closestSectionContainingCategoryICorFavorite, so
    // a neighbour found here comes from the section that method names, as long as the stores have
    // not changed in between.
    for (const auto& section : SectionCategoryDataSource::DEPRECATED_visbleSections(categoryIC.vault()))
        if (auto closest = section->closestCategoryFromCategoryIC(categoryIC)) return closest;
    return CategoryInteractionController::CategoryInteractionControllerSmartView(
        CategoryInteractionController::kFavoriteCat, categoryIC.vault());
}

std::string SectionCategoryInteractionController::collapsedPersistentKey() const {
    platform::assertMainQueue();
    // "CatSectionLocalName" gives "isSectionCollasped-CatSectionLocalName". The odd spelling is
    // part of the stored key, so correcting it would lose the remembered states. The vault is not
    // part of the key, so sections with the same key share one state across vaults.
    return replaceAll(kCollapsedKeyFormat, "%@", sectionKey_);
}

bool SectionCategoryInteractionController::isCollapsed() const {
    platform::assertMainQueue();
    return platform::NSUserDefaults::standardUserDefaults()->boolForKey(collapsedPersistentKey());
}

void SectionCategoryInteractionController::setCollapsed(bool collapsed) const {
    platform::assertMainQueue();
    platform::NSUserDefaults::standardUserDefaults()->setBool(collapsed, collapsedPersistentKey());
}

}  // namespace kestrin
