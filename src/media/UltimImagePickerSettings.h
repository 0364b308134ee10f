#pragma once

#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class UltimImagePickerDelegate;

// The settings an editor gives the picture picker (the root of the storyboard
// "ImagePicker") before its view loads; the editors find the picker by its
// storyboard and set it up through this interface.
class UltimImagePickerSettings {
public:
    static constexpr const char* kStoryboardName = "ImagePicker";
    static constexpr const char* kStoryboardIdentifier = "imagePicker";

    virtual ~UltimImagePickerSettings() = default;
    virtual void setDelegate(const std::weak_ptr<UltimImagePickerDelegate>& delegate) = 0;
    // The text of the suggestions and the first text of the web search.
    virtual void setSearchCriteria(std::string text) = 0;
    // The built-in icons offered.
    virtual void setIconsList(std::vector<std::string> names) = 0;
    // Offer the icons row; chosen pictures are then shaped as category icons.
    virtual void setUseIcons(bool use) = 0;
    virtual void setUseGoogleSuggestions(bool use) = 0;
    // Show the "No image" button.
    virtual void setEnableClearImage(bool enable) = 0;
};

}  // namespace kestrin
