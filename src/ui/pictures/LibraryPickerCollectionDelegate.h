#pragma once

#include <memory>

namespace platform {
class UIImage;
}  // namespace platform

namespace kestrin {

class LibraryPickerCollection;

// Receives the photo tapped in an album grid.
class LibraryPickerCollectionDelegate {
public:
    virtual ~LibraryPickerCollectionDelegate() = default;
    virtual void LibraryPickerCollectionSelectedImage(LibraryPickerCollection& grid,
                                                      const std::shared_ptr<platform::UIImage>& image) = 0;
};

}  // namespace kestrin
