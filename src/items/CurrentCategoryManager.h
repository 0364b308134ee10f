#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "items/PropertyObservable.h"

namespace kestrin {

class AuthenticationManagement;
class CategoryInteractionController;
class SectionCategoryInteractionController;
class Vault;

// The category being browsed and the section it was chosen in, for the whole
// app. The last opened category, section and background are remembered in the
// standard defaults, under separate keys for the real and the decoy vault
// (chosen by the decoy state of its vault at each access). The process's
// manager is made on the app's vault. Main thread.
class CurrentCategoryManager : public PropertyObservable {
public:
    static constexpr const char* kCategoryIdLastOpen = "CategoryIdLastOpen";
    static constexpr const char* kCatSectionLastOpen = "CatSectionLastOpen";
    static constexpr const char* kBackgroundImageLastOpen = "BackgroundImageLastOpen";
    static constexpr const char* kFakeSuffix = "Fake";
    static constexpr const char* kDefaultBackground = "Tarsell_BKN_Landscape_ItemsBg.jpg";

    static std::shared_ptr<CurrentCategoryManager> sharedInstance();
    // Tests start without a current category.
    static void resetSharedInstance();

    // A manager of the categories of `vault`, whose lists it shows only while
    // `authentication` says the user is logged in. Neither is null.
    CurrentCategoryManager(std::shared_ptr<Vault> vault, std::shared_ptr<AuthenticationManagement> authentication);
    const std::shared_ptr<Vault>& vault() const { return vault_; }

    // The current category and section; none before the first is set.
    const std::shared_ptr<CategoryInteractionController>& category() const;
    const std::shared_ptr<SectionCategoryInteractionController>& section() const;

    // Told the identifier of each category made current (none without one),
    // after it is stored: the cloud document store's item badges follow it.
    using CategoryStatusRefresher = std::function<void(const std::optional<std::string>& categoryID)>;
    static void setCategoryStatusRefresher(CategoryStatusRefresher refresher);

    // Makes the category current; with one, remembers its identifier and
    // background for the open vault and posts "changedCurrentCategory". The
    // status refresher is then told its identifier.
    void setCurrentCategoryIC(const std::shared_ptr<CategoryInteractionController>& categoryIC);
    // Makes the section current; with one, remembers its key for the open vault.
    void setSectionIC(const std::shared_ptr<SectionCategoryInteractionController>& sectionIC);
    // None as category means "NOCATSELECTED"; none as section "CatSectionNotFound".
    void setCategoryICInSectionIC(const std::shared_ptr<CategoryInteractionController>& categoryIC,
                                  const std::shared_ptr<SectionCategoryInteractionController>& sectionIC);

    void saveBackgroundForCatIC(const std::shared_ptr<CategoryInteractionController>& categoryIC) const;
    // The remembered background of the open vault, or the default one.
    std::string backgroundImageName() const;
    std::optional<std::string> getLastCategoryIDOpen() const;
    std::optional<std::string> getLasSectionOpen() const;
    std::string defaultCatSection() const;
    std::string lastSectionOpenKey() const;
    // The last opened category of the open vault (on a tablet "ALLCAT" is
    // looked up as "ALLCARDS"), else the first shown category; none while locked.
    std::shared_ptr<CategoryInteractionController> getLastCurrentCategoryIC() const;
    // The first shown category that is not a smart view; none while locked
    // or while the vault has no category yet.
    std::shared_ptr<CategoryInteractionController> firstCategoryIC() const;
    // The section's category of that identifier; else, with the flag, its first category.
    static std::shared_ptr<CategoryInteractionController> categoryInSectionWithIdWithDefaultCategory(
        const SectionCategoryInteractionController& section, const std::string& identifier, bool withDefault);
    // Makes the last opened category and section current again.
    void restoreLastCurrentState();
    void resetCache();

private:
    bool isDecoy() const;
    std::string vaultKey(const char* key) const;
    // The sections shown in the open vault, in list order.
    std::vector<std::shared_ptr<SectionCategoryInteractionController>> visibleSections() const;

    const std::shared_ptr<Vault> vault_;
    const std::shared_ptr<AuthenticationManagement> authentication_;
    std::shared_ptr<CategoryInteractionController> currentCategoryIC_;
    std::shared_ptr<SectionCategoryInteractionController> currentSectionIC_;
};

}  // namespace kestrin
