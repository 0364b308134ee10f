/*
 * Tracks which categories the passwords entered so far have opened, and masks the titles, texts
 * and pictures of items in closed ones. Each new password joins a list, and refreshData rebuilds
 * the map of open categories from the whole list. The queries read only that map, so a changed
 * category shows its new state only after another refresh.
 */
#include "auth/DoubleProtectedAuthenticationManager.h"

#include <algorithm>

#include "crypto/SecureBytes.h"
#include "items/CategoryInteractionController.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/graphics/UIImage.h"
#include "store/CATEGORY.h"
#include "store/ContextManagement.h"

namespace kestrin {
namespace {

// The file type of an item's titled card picture.
constexpr int kTitledThumbnailType = 22;

// Clearing a string only resets its length and leaves the characters in its buffer, so they are
// overwritten first, while the size is still known.
void wipe(std::string& text) {
    secureZero(text.data(), text.size());
    text.clear();
}

}  // namespace

DoubleProtectedAuthenticationManager::DoubleProtectedAuthenticationManager() { reset(); }

DoubleProtectedAuthenticationManager::~DoubleProtectedAuthenticationManager() {
    for (auto& password : passwords_) wipe(password);
}

void DoubleProtectedAuthenticationManager::reset() {
    for (auto& password : passwords_) wipe(password);
    passwords_.clear();
    authenticatedCatIDs_.clear();
    // The map is rebuilt and not left empty, because categories without a password of their own
    // must count as open again after a reset.
    refreshData();
}

void DoubleProtectedAuthenticationManager::refreshData() {
    // Built from nothing on each refresh, so a category that no longer exists drops out of the
    // map.
    std::map<std::string, bool> open;
    for (const auto& record : ContextManagement::sharedInstance()->getAllCategories()) {
        auto category = CategoryInteractionController::CategoryInteractionControllerWithCat(record);
        if (!category) continue;
        auto id = category->catID();
        // A category without an id gets no entry, and isOpenCategoryID treats a missing entry as
        // closed.
        if (!id) continue;
        // A category that is marked as double-protected but has no password set up yet stays open,
        // since no code could open it.
        bool isOpen = !category->isDoubleProtected() || !category->isPasswordForDoubleProtectionSetup();
        // Tries the entered passwords until one fits; for a category that is already open the loop
        // does not run.
        for (size_t i = 0; !isOpen && i < passwords_.size(); ++i) isOpen = category->isPasswordGood(passwords_[i]);
        open[*id] = isOpen;
    }
    authenticatedCatIDs_ = std::move(open);
}

void DoubleProtectedAuthenticationManager::authenticateWithPassword(const std::string& password) {
    auto equal = std::find(passwords_.begin(), passwords_.end(), password);
    if (equal != passwords_.end()) {
        // A repeated password replaces its older copy, so entering A, B, A leaves B, A. The old
        // copy is wiped before the erase moves later strings over it.
        wipe(*equal);
        passwords_.erase(equal);
    }
    passwords_.push_back(password);
    refreshData();
}

bool DoubleProtectedAuthenticationManager::isOpenCategoryID(const std::optional<std::string>& categoryID) const {
    // An item without a category is treated as closed, so its contents are masked.
    if (!categoryID) return false;
    auto found = authenticatedCatIDs_.find(*categoryID);
    return found != authenticatedCatIDs_.end() && found->second;
}

bool DoubleProtectedAuthenticationManager::isOpen(const CategoryInteractionController& category) const {
    return isOpenCategoryID(category.catID());
}

bool DoubleProtectedAuthenticationManager::isVisible(const ItemInterationController& item) const {
    return isOpenCategoryID(item.categoryID());
}

// The cut falls on a character boundary, so a multi-byte character is not split. "Visa" has the
// bounds 0, 1, 2, 3, 4 and keeps "Vi"; a title of one character is kept whole, and a missing title
// gives the suffix alone.
std::string DoubleProtectedAuthenticationManager::maskedTitle(const std::optional<std::string>& title) {
    const std::string text = title.value_or("");
    const auto bounds = platform::unicode::characterBoundaries(text);
    // bounds ends with the text's size: the first two characters end at bounds[2].
    const size_t cut = bounds.size() > 2 ? bounds[2] : text.size();
    return text.substr(0, cut) + kMaskedTitleSuffix;
}

std::optional<std::string> DoubleProtectedAuthenticationManager::offuscatedTitleForItem(
    ItemInterationController& item) const {
    if (isVisible(item)) return item.title();
    return maskedTitle(item.title());
}

std::string DoubleProtectedAuthenticationManager::offuscatedInformationForItem(
    const std::string& information, const ItemInterationController& item) const {
    return isVisible(item) ? information : std::string(kMaskedInformation);
}

std::shared_ptr<platform::UIImage> DoubleProtectedAuthenticationManager::offuscatedThumbnailForItem(
    ItemInterationController& item, bool withTitle) const {
    // A closed category's pictures stay sealed: nothing is read or generated for them.
    if (!isVisible(item)) return platform::UIImage::imageNamed(kProtectedThumbnail);
    auto thumbnail = withTitle ? item.getImageForDocumentType(kTitledThumbnailType) : item.thumbnailCard();
    // The item is asked for its error picture only when it is not being created; an item in
    // creation without a picture yields null, which callers must expect.
    if (!thumbnail && !item.isItemInCreationState()) thumbnail = item.errorThumbnailAndTriggerNecessaryActionInListMode(false);
    return thumbnail;
}

std::shared_ptr<platform::UIImage> DoubleProtectedAuthenticationManager::
    offuscatedThumbnailListModeCardOrIconIfAvailableForItem(ItemInterationController& item) const {
    // The check comes before the item is asked for a picture, so a closed category gives the same
    // icon for all its items.
    if (!isVisible(item)) return platform::UIImage::imageNamed(kProtectedListIcon);
    return item.thumbnailListModeCardOrIconIfAvailable();
}

}  // namespace kestrin
