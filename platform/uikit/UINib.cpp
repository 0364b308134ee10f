/*
 * Turns a nib name into views, from a process-wide registry of factories or, failing that, a
 * layout file. A layout is wrapped in a factory too, so instantiateWithOwner treats both alike:
 * build the views, then wake each tree.
 */
#include "platform/uikit/UINib.h"

#include <map>

#include "platform/foundation/Error.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/NibLayout.h"
#include "platform/uikit/UIView.h"

namespace platform {

namespace {

std::map<std::string, UINib::Factory>& registry() {
    // Built on first use, so other files can register nibs during their static initialisation.
    static std::map<std::string, UINib::Factory> nibs;
    return nibs;
}

void awake(UIView& view) {
    // Subviews wake before their parent, whose awakeFromNib can then rely on them.
    for (const auto& sub : view.subviews()) awake(*sub);
    view.awakeFromNib();
}

}  // namespace

void UINib::registerNib(const std::string& name, Factory factory) { registry()[name] = std::move(factory); }

void UINib::unregisterNib(const std::string& name) { registry().erase(name); }

void UINib::resetRegistry() { registry().clear(); }

std::shared_ptr<UINib> UINib::nibWithNibName(const std::string& name, const NSBundle* bundle) {
    auto it = registry().find(name);
    // The nib gets its own copy of the factory, so unregistering the name later does not affect
    // it.
    if (it != registry().end()) return std::make_shared<UINib>(name, it->second);
    Error error;
    auto layout = NibLayout::layoutNamed(name, bundle, &error);
    if (!layout) {
        DDLogError("No nib \"{}\": {}", name, error.localizedDescription());
        return nullptr;
    }
    // The lambda shares ownership of the layout, which therefore lives as long as the nib; the
    // owner is not used.
    return std::make_shared<UINib>(name, [layout](const std::shared_ptr<UIResponder>&) {
        return std::vector<std::shared_ptr<UIView>>{layout->instantiate()};
    });
}

std::vector<std::shared_ptr<UIView>> UINib::instantiateWithOwner(const std::shared_ptr<UIResponder>& owner) const {
    auto views = factory_ ? factory_(owner) : std::vector<std::shared_ptr<UIView>>{};
    for (const auto& v : views) {
        if (v) awake(*v);
    }
    return views;
}

}  // namespace platform
