#pragma once

#include <string>

namespace kestrin {

class ImagePickerCollection;

// Receives the icon tapped in the icon grid.
class ImagePickerCollectionDelegate {
public:
    virtual ~ImagePickerCollectionDelegate() = default;
    virtual void imagePickerCollectionSelectedIconeName(ImagePickerCollection& grid, const std::string& name) = 0;
};

}  // namespace kestrin
