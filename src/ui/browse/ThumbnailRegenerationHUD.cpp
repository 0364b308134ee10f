#include "ui/browse/ThumbnailRegenerationHUD.h"

#include "ui/common/BlurredProgressHUD.h"

namespace kestrin {

void ThumbnailRegenerationHUD::regenerateMissingThumbnailWithCompletion(const std::shared_ptr<platform::UIView>&,
                                                                        std::function<void(bool)> completion) {
    if (completion) completion(true);
}

std::string ThumbnailRegenerationHUD::progressText(double) { return {}; }

}  // namespace kestrin
