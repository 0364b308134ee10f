// EncFileManagement: the sizes in points of card thumbnails and document
// previews for each device class.
#include <array>

#include "common/SystemVersionManager.h"
#include "platform/foundation/DeviceProfile.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

using platform::CGSize;

// Columns indexed by type - FileTypeThumbnailCardSpringBoard, for the types
// FileTypeThumbnailCardSpringBoard to FileTypePreviewFileDocument
// (FileTypePreviewFileDocument2 on the desktop).
constexpr std::array<CGSize, 7> kTablet{
    {{200, 126}, {70, 44}, {200, 126}, {0, 0}, {0, 0}, {70, 44}, {400, 251.85185185185185}}};
// The position in the row is the type minus 20, so entries must not be reordered; type 26 reads
// the last one, 388.125 by 244.51875.
constexpr std::array<CGSize, 7> kPhone414{
    {{175.95, 111.2625}, {70, 44}, {175.95, 111.2625}, {0, 0}, {0, 0}, {70, 44}, {388.125, 244.51875}}};
constexpr std::array<CGSize, 7> kPhone375{{{159, 100}, {70, 44}, {159, 100}, {0, 0}, {0, 0}, {70, 44}, {351, 221}}};
constexpr std::array<CGSize, 7> kPhone320{{{136, 86}, {70, 44}, {136, 86}, {0, 0}, {0, 0}, {70, 44}, {300, 189}}};
// The eighth entry serves type 27, which falls outside the seven-entry columns and gets a zero
// size there.
constexpr std::array<CGSize, 8> kDesktop{
    {{400, 252}, {0, 0}, {400, 252}, {0, 0}, {0, 0}, {114, 72}, {540, 340}, {540, 340}}};

template <std::size_t N>
CGSize lookup(const std::array<CGSize, N>& column, int type) {
    // The lower bound is tested first, so the index cannot be negative. The zero size returned
    // here makes needResizeForSize answer false, and the image is left as it is.
    if (type < 20 || type - 20 >= static_cast<int>(N)) return {0, 0};
    return column[static_cast<std::size_t>(type - 20)];
}

}  // namespace

// The first matching device test wins, and the desktop column serves when none matches.
CGSize EncFileManagement::expectedSizeForDocType(int type) {
    if (SystemVersionManager::isIpad()) return expectedSizeiPadForDocType(type);
    if (SystemVersionManager::isIphone375()) return expectedSizeiPhone375ForDocType(type);
    if (SystemVersionManager::isIphone414()) return expectedSizeiPhone414ForDocType(type);
    if (SystemVersionManager::isIphone320()) return expectedSizeiPhone320ForDocType(type);
    return expectedSizeMacForDocType(type);
}

CGSize EncFileManagement::expectedSizeiPadForDocType(int type) { return lookup(kTablet, type); }
CGSize EncFileManagement::expectedSizeiPhone414ForDocType(int type) { return lookup(kPhone414, type); }
CGSize EncFileManagement::expectedSizeiPhone375ForDocType(int type) { return lookup(kPhone375, type); }
CGSize EncFileManagement::expectedSizeiPhone320ForDocType(int type) { return lookup(kPhone320, type); }
CGSize EncFileManagement::expectedSizeMacForDocType(int type) { return lookup(kDesktop, type); }

// Scales against a width of 540, the desktop preview width. On the 375 phone, type 26 is 351 wide:
// the ratio is 0.65, the corner radius 19.5 and the border 5.2. Types without a size give 0 for
// all three.
double EncFileManagement::expectedRatioForDocType(int type) { return expectedSizeForDocType(type).width / 540.0; }
double EncFileManagement::expectedCornerRadiusForDocType(int type) { return expectedRatioForDocType(type) * 30.0; }
double EncFileManagement::expectedBorderForDocType(int type) { return expectedRatioForDocType(type) * 8.0; }

// Only a scale of exactly 1.0 gives 4, so scales 2 and 3 both give 8.
double EncFileManagement::microRatio() { return platform::DeviceProfile::current().scale == 1.0 ? 4.0 : 8.0; }

}  // namespace kestrin
