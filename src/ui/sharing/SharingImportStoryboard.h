#pragma once

#include <functional>
#include <memory>

namespace platform {
class UIViewController;
}

namespace kestrin {

class SectionCategoryDataSource;
class SharingReceiver;

// The receiving screens in "SharingImportStoryboard": the check of the share
// ("SharingCheckImport"), the access key ("SharingImport", reached by
// "itemAvailable") and the category chooser ("SharingChooseCategory",
// reached by "chooseCategory"). The door presents the first in a navigation
// controller. Main thread.
class SharingImportStoryboard {
public:
    static constexpr const char* kStoryboardName = "SharingImportStoryboard";
    static constexpr const char* kCheckImportIdentifier = "SharingCheckImport";
    static constexpr const char* kImportIdentifier = "SharingImport";
    static constexpr const char* kChooseCategoryIdentifier = "SharingChooseCategory";
    static constexpr const char* kItemAvailableSegue = "itemAvailable";
    static constexpr const char* kChooseCategorySegue = "chooseCategory";

    using CategoriesSource = std::function<std::shared_ptr<SectionCategoryDataSource>()>;

    // `categories` makes the chooser's categories (the vault's, without smart
    // views, by default).
    static void registerStoryboard(std::shared_ptr<SharingReceiver> receiver, CategoriesSource categories = {});

    // Closes the whole receiving flow: what presents the screen's navigation
    // controller dismisses it, animated.
    static void closeFlow(platform::UIViewController& screen, std::function<void()> completion = {});
};

}  // namespace kestrin
