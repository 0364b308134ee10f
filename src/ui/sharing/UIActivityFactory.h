#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class UIActivityViewController;
class UIViewController;
}  // namespace platform

namespace kestrin {

class CustomUIActivity;
class CustomUIActivityShare;
class ItemInterationController;

// Builds the share sheet of vault items: the items themselves are the sheet's
// activity items, and the app adds its own activities (secured sharing, the
// PDF mail of the cards, the photo-library export of several pictures and
// videos, the export into the Documents folder) and excludes the platform's
// activities that do not suit the selection. Class operations; main thread.
class UIActivityFactory {
public:
    using ItemICs = std::vector<std::shared_ptr<ItemInterationController>>;

    static constexpr const char* kSecureSharingType = "kestrin.export.secureSharing";
    static constexpr const char* kPDFType = "kestrin.export.pdf";
    static constexpr const char* kPhotoLibraryType = "kestrin.export.photoLibrary";
    static constexpr const char* kItunesType = "kestrin.export.itunes";
    static constexpr const char* kSecureSharingTitle = "Secured Sharing";
    static constexpr const char* kPDFTitle = "Share as PDF";
    static constexpr const char* kPhotoLibraryTitle = "Library";
    static constexpr const char* kItunesTitle = "Export to iTunes Documents";
    static constexpr const char* kNoInternetMessage = "You need an internet connection to use this feature.";
    static constexpr const char* kNoticeTitle = "Notice";
    static constexpr const char* kExportSuccessful = "Export Successful";
    static constexpr const char* kNotExportedMessage = "These items could not be exported:";
    static constexpr const char* kExportErrorFormat = "unexpected Error exportingFile :%@";

    // What the factory needs of the app: whether the photo flavour runs and
    // where the Documents folder is. Set once at start-up.
    struct Environment {
        std::function<bool()> isPhotoFlavour;
        std::function<std::filesystem::path()> documentsFolder;
    };
    static void setEnvironment(Environment environment);

    static std::shared_ptr<platform::UIActivityViewController> activityViewControllerWithItems(
        const ItemICs& items, const std::shared_ptr<platform::UIViewController>& parent);

    static std::shared_ptr<CustomUIActivityShare> createSecureSharingActivity();
    static std::shared_ptr<CustomUIActivity> createSharePDFActivityWithItemICs(const ItemICs& cards);
    static std::shared_ptr<CustomUIActivity> createExportToPhotoLibraryActivity(
        const ItemICs& media, const std::shared_ptr<platform::UIViewController>& controller);
    static std::shared_ptr<CustomUIActivity> createExportToItunesActivity();

    static ItemICs itemsExportableToPDFinItemICs(const ItemICs& items);
    static ItemICs itemsExportableToPhotoLibrary(const ItemICs& items);

    // Moves the file into the directory (see DocumentsFileExport); a failure
    // shows a critical error. Whether the file counts as exported.
    static bool exportFileWithURL(const std::filesystem::path& url, std::size_t index,
                                  const std::filesystem::path& directoryPath);
};

}  // namespace kestrin
