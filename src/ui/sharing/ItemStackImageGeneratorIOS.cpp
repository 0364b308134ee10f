/*
 * Builds one small picture from item previews: it lays image views out as a tilted stack, captures
 * that view, and draws the capture again at the final size. The functions that take items first
 * reduce them to previews, then share the path of those that take previews. The Base64 functions
 * add JPEG encoding at the end and turn a missing image into an absent string. Nothing is kept
 * between calls.
 */
#include "ui/sharing/ItemStackImageGeneratorIOS.h"

#include <numbers>

#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/ByteCodec.h"
#include "platform/graphics/UIGeometry.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIView.h"
#include "ui/common/UIImage+Extras.h"

namespace kestrin {

namespace {

// The rotation transform takes radians: 6.3 * pi / 180 is about 0.11.
constexpr double kRadians = ItemStackImageGeneratorIOS::kTiltDegrees * std::numbers::pi / 180.0;

// A container of the stack's size with one card-sized image view per angle,
// added bottom first. Positive angles turn clockwise on screen.
std::shared_ptr<platform::UIView> stackWithAngles(std::initializer_list<double> angles) {
    auto container = std::make_shared<platform::UIView>(platform::CGRectMake(
        0, 0, ItemStackImageGeneratorIOS::kStackWidth, ItemStackImageGeneratorIOS::kStackHeight));
    for (double angle : angles) {
        // The card is centred in the 412 x 287 container: 10 points remain on either side (10 +
        // 392 + 10) and 20 above and below (20 + 247 + 20). Views turn about their centre, so the
        // fan stays symmetric.
        auto card = std::make_shared<platform::UIImageView>(platform::CGRectMake(10, 20, 392, 247));
        if (angle != 0) card->setTransform(platform::CGAffineTransformMakeRotation(angle));
        container->addSubview(card);
    }
    return container;
}

// The picture shown scaled to fill an image view of the final size, drawn.
std::shared_ptr<platform::UIImage> finalImageOf(const std::shared_ptr<platform::UIImage>& picture) {
    auto view = std::make_shared<platform::UIImageView>(platform::CGRectMake(
        0, 0, ItemStackImageGeneratorIOS::kImageWidth, ItemStackImageGeneratorIOS::kImageHeight));
    // The aspect ratio is not kept: a 412 x 287 stack shrinks to 140 x 100 by about 0.340 across
    // and 0.348 down, filling the picture with no empty bands.
    view->setContentMode(platform::UIViewContentMode::ScaleToFill);
    view->setImage(picture);
    return Extras::captureView(view);
}

}  // namespace

std::shared_ptr<platform::UIView> ItemStackImageGeneratorIOS::generateStackViewFor2Items() {
    return stackWithAngles({-kRadians, 0});
}

std::shared_ptr<platform::UIView> ItemStackImageGeneratorIOS::generateStackViewFor3Items() {
    return stackWithAngles({kRadians, -kRadians, 0});
}

std::shared_ptr<platform::UIImage> ItemStackImageGeneratorIOS::generateImageStackWithPreviews(
    const std::vector<std::shared_ptr<platform::UIImage>>& previews) {
    platform::assertMainQueue();
    if (previews.empty()) return nullptr;
    // A lone preview skips the stack, so it is drawn straight and without margins.
    if (previews.size() == 1) return finalImageOf(previews[0]);
    auto stack = previews.size() == 2 ? generateStackViewFor2Items() : generateStackViewFor3Items();
    // The image views are bottom first; the first preview goes on top.
    const auto& cards = stack->subviews();
    // The loop runs over the cards, so a fourth preview is ignored. With three cards, card 0
    // (bottom) gets previews[2] and card 2 (top) gets previews[0]. Two cards are built only for
    // exactly two previews, which keeps the index in range.
    for (size_t i = 0; i < cards.size(); ++i)
        if (auto card = std::dynamic_pointer_cast<platform::UIImageView>(cards[i]))
            card->setImage(previews[cards.size() - 1 - i]);
    return finalImageOf(Extras::captureView(stack));
}

namespace {

// The previews of the first three items, the items' order kept.
std::vector<std::shared_ptr<platform::UIImage>> previewsOf(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    std::vector<std::shared_ptr<platform::UIImage>> previews;
    // A null item still takes a place, so the card count follows the item count: {A, null, B}
    // gives three cards with an empty one in the middle.
    for (size_t i = 0; i < items.size() && i < 3; ++i)
        previews.push_back(items[i] ? items[i]->generateProtectedItemPreview() : nullptr);
    return previews;
}

}  // namespace

std::shared_ptr<platform::UIImage> ItemStackImageGeneratorIOS::generateImageStackWihItemICs(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    platform::assertMainQueue();
    return generateImageStackWithPreviews(previewsOf(items));
}

std::optional<std::string> ItemStackImageGeneratorIOS::base64StackImageForItemICs(
    const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    return base64StackImageWithPreviews(previewsOf(items));
}

std::optional<std::string> ItemStackImageGeneratorIOS::base64StackImageWithPreviews(
    const std::vector<std::shared_ptr<platform::UIImage>>& previews) {
    auto image = generateImageStackWithPreviews(previews);
    if (!image) return std::nullopt;
    auto jpeg = platform::UIImageJPEGRepresentation(image, kJPEGQuality);
    // A failed encoding gives the same absent result as an empty list; callers cannot tell them
    // apart.
    if (!jpeg) return std::nullopt;
    return platform::ByteCodec::base64Encode(*jpeg);
}

}  // namespace kestrin
