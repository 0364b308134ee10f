/*
 * Keeps one process-wide table of storyboards and turns its entries into controllers and
 * transitions. Registration fills the table; a storyboard object holds just its name and looks its
 * entry up again on each call, so it sees later changes to the table. A controller made here is
 * stamped with its storyboard and scene identifier, and performing a segue starts from that stamp
 * to find the definition, make the destination, let the source prepare it and then show it.
 * Factories and prepare hooks may change the table, so definitions and factories are copied out
 * before they run.
 */
#include "platform/uikit/UIStoryboard.h"

#include <map>
#include <vector>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIPopoverPresentationController.h"
#include "platform/uikit/UIStoryboardSegue.h"
#include "platform/uikit/UIView.h"

namespace platform {

namespace {

struct StoryboardEntry {
    // Keyed by scene identifier; the map's order is what gives sorted identifiers to callers.
    std::map<std::string, UIStoryboard::Factory> scenes;
    // Empty until a scene is registered as initial.
    std::string initialScene;
    std::vector<UIStoryboard::SegueDefinition> segues;
};

// The table is built on first use, so registering works even from another file's static
// initialiser. It has no lock.
std::map<std::string, StoryboardEntry>& registry() {
    static std::map<std::string, StoryboardEntry> entries;
    return entries;
}

// Gives the storyboard to the controllers a scene factory built inside the
// scene's controller (a navigation controller's root, embedded children).
void adoptContained(const std::shared_ptr<UIViewController>& controller, const std::shared_ptr<UIStoryboard>& board) {
    // A navigation controller is asked for its stack, any other controller for its children, and
    // the walk repeats for each one found, so nested containers are reached to the bottom.
    std::vector<std::shared_ptr<UIViewController>> contained;
    if (auto nav = std::dynamic_pointer_cast<UINavigationController>(controller)) {
        contained = nav->viewControllers();
    } else {
        contained = controller->childViewControllers();
    }
    for (const auto& c : contained) {
        // A controller that already has a storyboard, such as one a factory took from another
        // board, keeps it. The others get the board but keep their own identifier, since they were
        // not made as a registered scene here.
        if (!c->storyboard()) c->setStoryboard(board, c->storyboardIdentifier());
        adoptContained(c, board);
    }
}

// The view a sender stands for, when it is one.
std::shared_ptr<UIView> senderView(const UISender& sender) {
    // any_cast matches the exact stored type, so a pointer held as UIButton is not found by asking
    // for UIView. Each pointer type is tried by itself, and only the UIResponder case needs a
    // run-time check that it is a view.
    if (const auto* v = std::any_cast<std::shared_ptr<UIView>>(&sender)) return *v;
    if (const auto* b = std::any_cast<std::shared_ptr<UIButton>>(&sender)) return *b;
    if (const auto* c = std::any_cast<std::shared_ptr<UIControl>>(&sender)) return *c;
    if (const auto* r = std::any_cast<std::shared_ptr<UIResponder>>(&sender)) {
        return std::dynamic_pointer_cast<UIView>(*r);
    }
    return nullptr;
}

// A segue bound to the scene wins over one with an empty source, wherever each stands in the list.
// With "detail" registered both for "list" and for every scene, a source "list" gets the first and
// "settings" the second. The result points into the entry's vector and lasts only until the segues
// change.
const UIStoryboard::SegueDefinition* findSegue(const StoryboardEntry& entry, const std::string& scene,
                                               const std::string& identifier) {
    const UIStoryboard::SegueDefinition* any = nullptr;
    for (const auto& s : entry.segues) {
        if (s.identifier != identifier) continue;
        // A controller without a scene identifier can only use segues open to every scene.
        if (s.sourceScene == scene && !scene.empty()) return &s;
        if (s.sourceScene.empty()) any = &s;
    }
    return any;
}

// Follows the containment order: add the child, place its view, then tell it that the move is
// complete. The view fills the container and resizes with it.
void embed(const std::shared_ptr<UIViewController>& source, const std::shared_ptr<UIViewController>& destination,
           long tag) {
    auto root = source->view();
    auto container = tag != 0 ? root->viewWithTag(tag) : root;
    // An unknown tag is logged and the child fills the source's whole view instead.
    if (!container) {
        DDLogError("No container view with tag {} for an embed segue", tag);
        container = root;
    }
    source->addChildViewController(destination);
    auto view = destination->view();
    view->setFrame(container->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    container->addSubview(view);
    destination->didMoveToParentViewController(source);
}

}  // namespace

void UIStoryboard::registerScene(const std::string& storyboard, const std::string& sceneIdentifier, Factory factory,
                                 bool isInitial) {
    assertMainQueue();
    // The first scene or segue registered under a name creates the storyboard.
    auto& entry = registry()[storyboard];
    entry.scenes[sceneIdentifier] = std::move(factory);
    // The last scene registered as initial wins. Registering that scene again without the flag
    // replaces its factory but leaves it initial.
    if (isInitial) entry.initialScene = sceneIdentifier;
}

// Identifier and source scene together are the key, so two scenes may each have a segue called
// "detail". A repeat overwrites the old definition in place and keeps its position in the order.
void UIStoryboard::registerSegue(const std::string& storyboard, SegueDefinition segue) {
    assertMainQueue();
    auto& entry = registry()[storyboard];
    for (auto& s : entry.segues) {
        if (s.identifier == segue.identifier && s.sourceScene == segue.sourceScene) {
            s = std::move(segue);
            return;
        }
    }
    entry.segues.push_back(std::move(segue));
}

void UIStoryboard::registerSegue(const std::string& storyboard, const std::string& identifier,
                                 const std::string& sourceScene, UIStoryboardSegueKind kind,
                                 const std::string& destinationScene) {
    assertMainQueue();
    // Fields not set here keep their defaults: animated, container tag 0, no presentation style
    // and no custom handler.
    SegueDefinition segue;
    segue.identifier = identifier;
    segue.sourceScene = sourceScene;
    segue.kind = kind;
    segue.destinationScene = destinationScene;
    registerSegue(storyboard, std::move(segue));
}

// Storyboard objects already handed out stay alive, but their lookups find nothing until the name
// is registered again.
void UIStoryboard::unregisterStoryboard(const std::string& storyboard) { registry().erase(storyboard); }

void UIStoryboard::resetRegistry() { registry().clear(); }

std::vector<std::string> UIStoryboard::registeredStoryboardNames() {
    assertMainQueue();
    std::vector<std::string> names;
    for (const auto& [name, entry] : registry()) names.push_back(name);
    return names;
}

std::vector<std::string> UIStoryboard::registeredSceneIdentifiers(const std::string& storyboard) {
    assertMainQueue();
    std::vector<std::string> scenes;
    auto it = registry().find(storyboard);
    if (it == registry().end()) return scenes;
    for (const auto& [identifier, factory] : it->second.scenes) scenes.push_back(identifier);
    return scenes;
}

std::vector<UIStoryboard::SegueDefinition> UIStoryboard::registeredSegues(const std::string& storyboard) {
    assertMainQueue();
    auto it = registry().find(storyboard);
    return it == registry().end() ? std::vector<SegueDefinition>{} : it->second.segues;
}

bool UIStoryboard::hasStoryboard(const std::string& name) { return registry().find(name) != registry().end(); }

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithName(const std::string& name, const NSBundle*) {
    if (registry().find(name) == registry().end()) {
        DDLogError("Could not find a storyboard named '{}'", name);
        return nullptr;
    }
    // Each call makes a new object; all objects of one name share the same entry.
    return std::make_shared<UIStoryboard>(name);
}

// An empty factory counts as one that made nothing. The storyboard is set after the factory
// returns, so a controller cannot perform its segues while it is being built. This object must be
// owned by a shared_ptr, because the controllers receive a shared reference to it.
std::shared_ptr<UIViewController> UIStoryboard::instantiate(const std::string& sceneIdentifier, const Factory& factory) {
    auto controller = factory ? factory(*this) : nullptr;
    if (!controller) {
        DDLogError("The scene '{}' of storyboard '{}' made no view controller", sceneIdentifier, name_);
        return nullptr;
    }
    auto self = shared_from_this();
    controller->setStoryboard(self, sceneIdentifier);
    adoptContained(controller, self);
    return controller;
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateInitialViewController() {
    auto it = registry().find(name_);
    if (it == registry().end() || it->second.initialScene.empty()) {
        DDLogError("The storyboard '{}' has no initial view controller", name_);
        return nullptr;
    }
    // The identifier and factory are copies, so the factory can register or remove scenes while it
    // runs without destroying itself. An initial scene is always in the map, as registerScene
    // stores both together.
    const std::string scene = it->second.initialScene;
    auto factory = it->second.scenes[scene];
    return instantiate(scene, factory);
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateViewControllerWithIdentifier(const std::string& identifier) {
    auto it = registry().find(name_);
    // A storyboard unregistered since this object was made gives null with no log entry.
    if (it == registry().end()) return nullptr;
    auto scene = it->second.scenes.find(identifier);
    if (scene == it->second.scenes.end()) {
        DDLogError("Storyboard '{}' does not contain a view controller with identifier '{}'", name_, identifier);
        return nullptr;
    }
    auto factory = scene->second;
    return instantiate(identifier, factory);
}

bool UIStoryboard::performSegue(const std::shared_ptr<UIViewController>& source, const std::string& identifier,
                                const UISender& sender) {
    auto board = source ? source->storyboard() : nullptr;
    // A null source, a source without a storyboard and an unregistered storyboard all end up at
    // end(), and so in the same failure below.
    auto it = board ? registry().find(board->name()) : registry().end();
    const SegueDefinition* found = it == registry().end() ? nullptr : findSegue(it->second, source->storyboardIdentifier(), identifier);
    if (!found) {
        DDLogError("Receiver has no segue with identifier '{}'", identifier);
        return false;
    }
    const SegueDefinition definition = *found;  // the registry may change while performing
    std::shared_ptr<UIViewController> destination;
    // A segue may name no destination. A custom handler then runs with a null destination, while
    // the other kinds show nothing; the result is still true.
    if (!definition.destinationScene.empty()) {
        destination = board->instantiateViewControllerWithIdentifier(definition.destinationScene);
        if (!destination) return false;
    }
    auto segue = std::make_shared<UIStoryboardSegue>(identifier, source, destination);
    if (definition.perform) segue->setPerformHandler(definition.perform);
    // Runs before anything is shown, so the source can hand data to the destination first.
    source->prepareForSegue(*segue, sender);
    switch (definition.kind) {
        case UIStoryboardSegueKind::Show:
            if (destination) source->showViewController(destination, sender);
            break;
        case UIStoryboardSegueKind::ShowDetail:
            if (destination) source->showDetailViewController(destination, sender);
            break;
        case UIStoryboardSegueKind::PresentModally:
            if (!destination) break;
            // Without a style in the definition, the destination's own choice stands.
            if (definition.presentationStyle) destination->setModalPresentationStyle(*definition.presentationStyle);
            source->presentViewController(destination, definition.animated);
            break;
        case UIStoryboardSegueKind::PresentAsPopover: {
            if (!destination) break;
            // The style is set before the popover controller is asked for, and the anchor before
            // presenting.
            destination->setModalPresentationStyle(UIModalPresentationStyle::Popover);
            auto popover = destination->popoverPresentationController();
            if (const auto* item = std::any_cast<std::shared_ptr<UIBarButtonItem>>(&sender)) {
                popover->setBarButtonItem(*item);
            } else if (auto view = senderView(sender)) {
                popover->setSourceView(view);
                // The rectangle is in the view's own coordinates: a 44 by 44 button normally gives
                // {0, 0, 44, 44}, so the popover points at the whole button.
                popover->setSourceRect(view->bounds());
            }
            source->presentViewController(destination, definition.animated);
            break;
        }
        case UIStoryboardSegueKind::Embed:
            if (destination) embed(source, destination, definition.containerViewTag);
            break;
        case UIStoryboardSegueKind::Custom:
            segue->perform();
            break;
    }
    return true;
}

void UIStoryboard::performEmbedSegues(const std::shared_ptr<UIViewController>& source) {
    auto board = source ? source->storyboard() : nullptr;
    // Only segues bound to this exact scene are embedded here, so a source without an identifier
    // has none, and an embed segue with an empty source scene is not picked up.
    if (!board || source->storyboardIdentifier().empty()) return;
    auto it = registry().find(board->name());
    if (it == registry().end()) return;
    // Copies are gathered first, because the factories and prepareForSegue called below could
    // register segues and invalidate the loop over the vector.
    std::vector<SegueDefinition> embeds;
    for (const auto& s : it->second.segues) {
        if (s.kind == UIStoryboardSegueKind::Embed && s.sourceScene == source->storyboardIdentifier()) {
            embeds.push_back(s);
        }
    }
    for (const auto& s : embeds) {
        auto destination = board->instantiateViewControllerWithIdentifier(s.destinationScene);
        // One destination that cannot be made does not stop the remaining embeds.
        if (!destination) continue;
        UIStoryboardSegue segue(s.identifier, source, destination);
        source->prepareForSegue(segue, UISender{});
        embed(source, destination, s.containerViewTag);
    }
}

}  // namespace platform
