/*
 * Checks, splits and joins app folder paths held as one string. Outside text enters through
 * fromString, while parent and childPath build on a path already held and do not check the result
 * again. Comparison goes through key, so spellings that differ only in ASCII case are one path.
 */
#include "platform/dropbox/DropboxPath.h"

namespace platform {

std::optional<DropboxPath> DropboxPath::fromString(const std::string& text) {
    if (text.empty() || text.front() != '/') return std::nullopt;
    if (text == "/") return DropboxPath();
    if (text.back() == '/') return std::nullopt;
    std::size_t start = 1;
    while (start <= text.size()) {
        const auto end = text.find('/', start);
        const auto component = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // "/a//b" gives "a", then an empty component at position 3, and is refused.
        if (component.empty() || component == "." || component == "..") return std::nullopt;
        if (component.find('\0') != std::string::npos) return std::nullopt;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return DropboxPath(text);
}

std::string DropboxPath::lowercase(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string DropboxPath::key() const { return lowercase(text_); }

std::string DropboxPath::name() const {
    if (isRoot()) return {};
    return text_.substr(text_.rfind('/') + 1);
}

DropboxPath DropboxPath::parent() const {
    if (isRoot()) return {};
    const auto slash = text_.rfind('/');
    // For "/a" the last slash is at 0, and cutting there would leave an empty text instead of "/".
    return slash == 0 ? DropboxPath() : DropboxPath(text_.substr(0, slash));
}

DropboxPath DropboxPath::childPath(const std::string& name) const {
    return DropboxPath(isRoot() ? "/" + name : text_ + "/" + name);
}

bool DropboxPath::contains(const DropboxPath& other) const {
    if (isRoot()) return true;
    const auto mine = key();
    const auto theirs = other.key();
    // The slash test keeps "/ab" out of "/a", whose key is a plain prefix of it.
    return theirs == mine || (theirs.size() > mine.size() && theirs.compare(0, mine.size(), mine) == 0 &&
                              theirs[mine.size()] == '/');
}

}  // namespace platform
