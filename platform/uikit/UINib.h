#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class NSBundle;
class UIResponder;
class UIView;

// Nibs without interface files: a registry maps a nib name to a factory that
// builds its top-level views (connecting the owner's outlets itself).
// Instantiating calls awakeFromNib on every view made.
class UINib {
public:
    using Factory = std::function<std::vector<std::shared_ptr<UIView>>(const std::shared_ptr<UIResponder>& owner)>;

    static void registerNib(const std::string& name, Factory factory);
    static void unregisterNib(const std::string& name);
    static void resetRegistry();

    // The nib of that name: the registered factory, else the layout file
    // "layouts/<name>.json" of the bundle (main bundle when null, see
    // NibLayout.h). Null when neither exists or the file is bad; the reason
    // is logged.
    static std::shared_ptr<UINib> nibWithNibName(const std::string& name, const NSBundle* bundle = nullptr);

    const std::string& name() const { return name_; }
    // New top-level views, owned by `owner` (which may be null).
    std::vector<std::shared_ptr<UIView>> instantiateWithOwner(const std::shared_ptr<UIResponder>& owner) const;

    UINib(std::string name, Factory factory) : name_(std::move(name)), factory_(std::move(factory)) {}

private:
    std::string name_;
    Factory factory_;
};

}  // namespace platform
