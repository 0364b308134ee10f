#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIViewController.h"

namespace platform {

class UIImage;
class UIImagePickerController;

inline constexpr const char* UIImagePickerControllerMediaType = "UIImagePickerControllerMediaType";
inline constexpr const char* UIImagePickerControllerOriginalImage = "UIImagePickerControllerOriginalImage";
inline constexpr const char* UIImagePickerControllerMediaURL = "UIImagePickerControllerMediaURL";
inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypeMovie = "public.movie";

// What the camera picker hands back: the media type, and the picture or the
// recorded movie's file (in the app's temporary folder).
struct UIImagePickerResult {
    std::string mediaType;
    std::shared_ptr<UIImage> originalImage;
    std::optional<std::filesystem::path> mediaURL;
};

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                                    const UIImagePickerResult& info) = 0;
    virtual void imagePickerControllerDidCancel(UIImagePickerController& picker) = 0;
};

// The platform's camera picker on the simulated device: "Take" takes the
// next file, in name order, of the back camera's folder (starting again
// after the last): a picture gives a photo, a ".mov", ".mp4" or ".m4v" file a
// movie copied into the temporary folder (0600). A picture that is too large
// or does not decode is skipped. It never closes itself. Main thread only.
class UIImagePickerController : public UIViewController {
public:
    enum class SourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
    static constexpr std::size_t kMaxMediaBytes = 256u << 20;
    static constexpr std::size_t kMaxPicturePixels = 40u * 1000 * 1000;

    // The camera is available while the back camera's folder exists.
    static bool isSourceTypeAvailable(SourceType type);
    static std::vector<std::string> availableMediaTypesForSourceType(SourceType type);
    // Forgets where the folder's sequence stands (tests).
    static void resetSequence();

    void setSourceType(SourceType type) { sourceType_ = type; }
    SourceType sourceType() const { return sourceType_; }
    void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
    const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setDelegate(const std::weak_ptr<UIImagePickerControllerDelegate>& d) { delegate_ = d; }

    // The shutter: false when the folder has nothing usable.
    bool takePicture();
    void cancel();

    void viewDidLoad() override;

private:
    SourceType sourceType_ = SourceType::PhotoLibrary;
    std::vector<std::string> mediaTypes_{kUTTypeImage};
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
};

}  // namespace platform
