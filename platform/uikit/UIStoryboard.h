#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIModalPresentationStyle.h"
#include "platform/uikit/UIViewController.h"

namespace platform {

class NSBundle;
class UIStoryboardSegue;

enum class UIStoryboardSegueKind { Show, ShowDetail, PresentModally, PresentAsPopover, Embed, Custom };

// Storyboards without interface files: a registry maps a storyboard name and a
// scene identifier to a factory that builds the scene's controller, marks one
// scene as the initial one, and holds the segues that leave each scene.
// Screens register their storyboards at start-up; code then finds them by name
// as it would on the platform.
class UIStoryboard : public std::enable_shared_from_this<UIStoryboard> {
public:
    using Factory = std::function<std::shared_ptr<UIViewController>(UIStoryboard& storyboard)>;

    struct SegueDefinition {
        std::string identifier;
        // The scene the segue leaves; empty for a segue of every scene.
        std::string sourceScene;
        UIStoryboardSegueKind kind = UIStoryboardSegueKind::Show;
        // The scene it shows (instantiated anew for each performance).
        std::string destinationScene;
        // Embed: the tag of the container view in the source's view (0: the view itself).
        long containerViewTag = 0;
        // Present modally: the presentation style to set on the destination.
        std::optional<UIModalPresentationStyle> presentationStyle;
        bool animated = true;
        // Custom: the code that shows the destination.
        std::function<void(UIStoryboardSegue&)> perform;
    };

    // Registry (main thread). A scene registered again replaces the old one.
    static void registerScene(const std::string& storyboard, const std::string& sceneIdentifier, Factory factory,
                              bool isInitial = false);
    static void registerSegue(const std::string& storyboard, SegueDefinition segue);
    // The common form: a segue of a kind from one scene to another.
    static void registerSegue(const std::string& storyboard, const std::string& identifier,
                              const std::string& sourceScene, UIStoryboardSegueKind kind,
                              const std::string& destinationScene);
    static void unregisterStoryboard(const std::string& storyboard);
    static void resetRegistry();
    // What is registered, for a check of the app's wiring: the storyboard
    // names, a storyboard's scene identifiers and its segues (sorted names;
    // segues in registration order; empty for an unknown storyboard).
    static std::vector<std::string> registeredStoryboardNames();
    static std::vector<std::string> registeredSceneIdentifiers(const std::string& storyboard);
    static std::vector<SegueDefinition> registeredSegues(const std::string& storyboard);

    // Whether a storyboard of that name is registered (nothing logged).
    static bool hasStoryboard(const std::string& name);
    // The storyboard of that name, or null (logged) when none is registered.
    // Bundles are not told apart: storyboard names are unique in the app.
    static std::shared_ptr<UIStoryboard> storyboardWithName(const std::string& name, const NSBundle* bundle = nullptr);

    const std::string& name() const { return name_; }
    // A new controller of the initial scene; null (logged) without one.
    std::shared_ptr<UIViewController> instantiateInitialViewController();
    // A new controller of the scene; null (logged) for an unknown identifier.
    std::shared_ptr<UIViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);

    // For UIViewController: performs a segue of the source's scene (prepare,
    // then show); false (logged) when there is none.
    static bool performSegue(const std::shared_ptr<UIViewController>& source, const std::string& identifier,
                             const UISender& sender);
    // Embeds the destinations of the source scene's embed segues (while its view loads).
    static void performEmbedSegues(const std::shared_ptr<UIViewController>& source);

    explicit UIStoryboard(std::string name) : name_(std::move(name)) {}

private:
    std::shared_ptr<UIViewController> instantiate(const std::string& sceneIdentifier, const Factory& factory);

    std::string name_;
};

}  // namespace platform
