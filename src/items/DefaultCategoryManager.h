#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kestrin {

class CategoryInteractionController;
class Vault;

// The category new items go to when the user picks one, remembered apart for
// the real vault ("defaultCatId") and the decoy vault ("defaultFakeCatId") in
// the standard user defaults, for the vault it is made with. Main thread.
class DefaultCategoryManager {
public:
    // `vault` is never null.
    explicit DefaultCategoryManager(std::shared_ptr<Vault> vault) : vault_(std::move(vault)) {}

    static constexpr const char* kDefaultCategoryKey = "defaultCatId";
    static constexpr const char* kDefaultFakeCategoryKey = "defaultFakeCatId";

    // The default of the open vault: the decoy one while the decoy vault is open.
    std::string categoryKeyId() const;
    std::string sectionKeyId() const;
    // Remembers the category for the open vault; a smart view is refused (and
    // logged), none does nothing.
    void setDefaultCategoryIC(const std::shared_ptr<CategoryInteractionController>& categoryIC) const;
    std::optional<std::string> getLastCategoryIDOpen() const;
    // The remembered category among the open vault's section, else the
    // section's first category; null for an empty section.
    std::shared_ptr<CategoryInteractionController> getDefaultCategoryIc() const;

private:
    std::shared_ptr<Vault> vault_;
};

}  // namespace kestrin
