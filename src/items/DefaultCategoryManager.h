#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kestrin {

class CategoryInteractionController;

// The category new items go to when the user picks one, remembered apart for
// the real vault ("defaultCatId") and the decoy vault ("defaultFakeCatId") in
// the standard user defaults. Main thread.
class DefaultCategoryManager {
public:
    static constexpr const char* kDefaultCategoryKey = "defaultCatId";
    static constexpr const char* kDefaultFakeCategoryKey = "defaultFakeCatId";

    // The default of the open vault: the decoy one while the decoy vault is open.
    static std::string categoryKeyId();
    static std::string sectionKeyId();
    // Remembers the category for the open vault; a smart view is refused (and
    // logged), none does nothing.
    static void setDefaultCategoryIC(const std::shared_ptr<CategoryInteractionController>& categoryIC);
    static std::optional<std::string> getLastCategoryIDOpen();
    // The remembered category among the open vault's section, else the
    // section's first category; null for an empty section.
    static std::shared_ptr<CategoryInteractionController> getDefaultCategoryIc();
};

}  // namespace kestrin
