// EncFileManagement: fitting cache images to the size of their document type.
#include <algorithm>

#include "platform/foundation/DeviceProfile.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "store/EncFileManagement.h"
#include "store/ZMFileType.h"

namespace kestrin {

namespace {

// Draws into a clear canvas of `size` points at the screen's scale.
std::shared_ptr<platform::UIImage> drawnImage(const platform::UIImage& image, platform::CGSize size,
                                              const platform::CGRect& rect) {
    platform::UIGraphicsBeginImageContextWithOptions(size, false, platform::DeviceProfile::current().scale);
    image.drawInRect(rect);
    auto result = platform::UIGraphicsGetImageFromCurrentImageContext();
    platform::UIGraphicsEndImageContext();
    return result;
}

}  // namespace

bool EncFileManagement::needResizeForSize(const platform::UIImage& image, platform::CGSize size) {
    if (size.width == 0 && size.height == 0) return false;
    const double screenScale = platform::DeviceProfile::current().scale;
    return size.height * screenScale != image.size().height * image.scale() ||
           size.width * screenScale != image.size().width * image.scale();
}

std::shared_ptr<platform::UIImage> EncFileManagement::resizeImageForDocumentType(
    const std::shared_ptr<platform::UIImage>& image, int type) {
    if (!image) return image;
    const platform::CGSize size = expectedSizeForDocType(type);
    if (!needResizeForSize(*image, size)) return image;
    // An image without pixels cannot be drawn: the writer then finds nothing
    // to encode and fails, instead of storing an empty picture.
    if (!image->cgImage()) return image;
    if (type == FileTypeItemIconCache) {
        const platform::CGSize own = image->size();
        if (own.width <= 0 || own.height <= 0) return image;
        const double factor = std::min(size.width / own.width, size.height / own.height);
        const double width = own.width * factor;
        const double height = own.height * factor;
        const platform::CGRect fitted{{(size.width - width) / 2.0, (size.height - height) / 2.0}, {width, height}};
        return drawnImage(*image, size, fitted);
    }
    return drawnImage(*image, size, platform::CGRect{{0, 0}, size});
}

}  // namespace kestrin
