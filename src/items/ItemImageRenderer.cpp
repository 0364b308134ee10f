/*
 * Keeps the one registered renderer in a function-local static, built on first use, and guards the
 * slot with a mutex; shared() hands out a counted copy, so a caller's renderer outlives a later
 * setShared.
 */
#include "items/ItemImageRenderer.h"

#include <mutex>

namespace kestrin {

namespace {
std::mutex& rendererMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<ItemImageRenderer>& rendererSlot() {
    static std::shared_ptr<ItemImageRenderer> renderer;
    return renderer;
}
}  // namespace

void ItemImageRenderer::setShared(std::shared_ptr<ItemImageRenderer> renderer) {
    std::lock_guard<std::mutex> lock(rendererMutex());
    rendererSlot() = std::move(renderer);
}

std::shared_ptr<ItemImageRenderer> ItemImageRenderer::shared() {
    std::lock_guard<std::mutex> lock(rendererMutex());
    return rendererSlot();
}

}  // namespace kestrin
