#pragma once

#include <optional>
#include <string>

namespace platform {

// A path in the app folder: "/" is its root, every other path begins with
// "/" and has no empty, "." or ".." component and no trailing "/". Paths are
// compared without case: the key is the path in lower case.
class DropboxPath {
public:
    // The root.
    DropboxPath() = default;
    // nullopt for a text that is not such a path (outside input).
    static std::optional<DropboxPath> fromString(const std::string& text);
    static DropboxPath root() { return DropboxPath(); }

    const std::string& stringValue() const { return text_; }
    // The text in lower case (ASCII letters): the service's key of the path.
    std::string key() const;
    bool isRoot() const { return text_ == "/"; }
    // The last component ("" for the root).
    std::string name() const;
    // The folder that holds the path (the root for the root).
    DropboxPath parent() const;
    // This path followed by one component (which must not contain "/").
    DropboxPath childPath(const std::string& name) const;
    // Whether `other` is this path or lies below it (compared by key).
    bool contains(const DropboxPath& other) const;

    bool operator==(const DropboxPath& other) const { return key() == other.key(); }

    static std::string lowercase(std::string text);

private:
    explicit DropboxPath(std::string text) : text_(std::move(text)) {}
    std::string text_ = "/";
};

}  // namespace platform
