#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class UIImage;
class UIView;
}  // namespace platform

namespace kestrin {

class ItemInterationController;

// A small picture of shared items: the protected previews of up to three of
// them fanned out like a stack of cards, always 140 x 100 points, and its
// JPEG as Base64 text for the share record. No state. Main thread (views are
// made and drawn).
class ItemStackImageGeneratorIOS {
public:
    static constexpr double kImageWidth = 140;
    static constexpr double kImageHeight = 100;
    static constexpr double kStackWidth = 412;
    static constexpr double kStackHeight = 287;
    static constexpr double kTiltDegrees = 6.3;
    static constexpr double kJPEGQuality = 0.8;

    // The JPEG (quality 0.8) of the stacked image in Base64 without line
    // breaks; nothing without items.
    static std::optional<std::string> base64StackImageForItemICs(
        const std::vector<std::shared_ptr<ItemInterationController>>& items);
    static std::optional<std::string> base64StackImageWithPreviews(
        const std::vector<std::shared_ptr<platform::UIImage>>& previews);
    // The stacked image of the items' previews; nothing without items.
    static std::shared_ptr<platform::UIImage> generateImageStackWihItemICs(
        const std::vector<std::shared_ptr<ItemInterationController>>& items);
    // The same from the previews themselves (the first three are drawn, the
    // first on top; a missing preview leaves its card empty).
    static std::shared_ptr<platform::UIImage> generateImageStackWithPreviews(
        const std::vector<std::shared_ptr<platform::UIImage>>& previews);

    // A 412 x 287 view holding two (three) empty image views of 392 x 247 at
    // (10, 20), the bottom one turned by -6.3 degrees (by +6.3 and -6.3 from
    // the bottom up for three), the top one straight.
    static std::shared_ptr<platform::UIView> generateStackViewFor2Items();
    static std::shared_ptr<platform::UIView> generateStackViewFor3Items();
};

}  // namespace kestrin
