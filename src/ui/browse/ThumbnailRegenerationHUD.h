#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class UIProgressHUD;
class UIView;
}  // namespace platform

namespace kestrin {

// The unlock's redraw of missing thumbnails with its progress shown: a
// determinate round HUD (the app's blurred HUD) over a view, whose text is
// the percentage done ("%i %%", truncated) and whose detail says the app is
// being optimised. At most one run at a time per object: a second request
// while one runs is answered NO at once. Main thread.
class ThumbnailRegenerationHUD {
public:
    static constexpr const char* kDetailText =
        "Your app is being optimized for your device and will be ready in a minute";

    ThumbnailRegenerationHUD() = default;
    ThumbnailRegenerationHUD(const ThumbnailRegenerationHUD&) = delete;
    ThumbnailRegenerationHUD& operator=(const ThumbnailRegenerationHUD&) = delete;

    // Draws what is missing over `view`. Nothing missing: no HUD, the
    // completion gets YES inside the call. Otherwise the HUD shows until the
    // run ends and is then removed without animation; the completion gets
    // the run's flag (NO when the vault locked during it).
    void regenerateMissingThumbnailWithCompletion(const std::shared_ptr<platform::UIView>& view,
                                                  std::function<void(bool)> completion);
    bool isGeneratingThumbnail() const { return generating_; }
    // The HUD of the run under way (the app's blurred HUD); null otherwise.
    const std::shared_ptr<platform::UIProgressHUD>& hud() const { return hud_; }

    // "37 %" for 0.375.
    static std::string progressText(double progress);

private:
    // Expires with the object, so that a run outliving it leaves it alone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool generating_ = false;
    std::shared_ptr<platform::UIProgressHUD> hud_;
};

}  // namespace kestrin
