#pragma once

#include <memory>

namespace platform {
class UIImage;
}

namespace kestrin {

class GooglePickerCollection;
class GooglePickerCollectionDetail;

// Receives the picture taken from the paged search.
class GooglePickerCollectionDelegate {
public:
    virtual ~GooglePickerCollectionDelegate() = default;
    virtual void GooglePickerCollectionChoosenImage(GooglePickerCollection& collection,
                                                    const std::shared_ptr<platform::UIImage>& image) = 0;
};

// Receives the picture taken on one hit of the paged search.
class GooglePickerCollectionDetailDelegate {
public:
    virtual ~GooglePickerCollectionDetailDelegate() = default;
    virtual void GooglePickerCollectionDetailChoosenImage(GooglePickerCollectionDetail& detail,
                                                          const std::shared_ptr<platform::UIImage>& image) = 0;
};

}  // namespace kestrin
