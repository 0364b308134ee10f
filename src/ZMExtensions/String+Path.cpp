/*
 * Takes slash-separated paths apart and joins them as plain text, without touching the file
 * system. Except for the splitter, the functions first bring their input to one standard form, and
 * the two position helpers count on that form: they answer offsets into the standardised copy, not
 * into the caller's text.
 */
#include "ZMExtensions/String+Path.h"

namespace zm {
namespace {

// Runs of "/" made one, and the trailing "/" dropped unless the path is "/".
std::string standardSlashes(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    // One pop is enough, because the loop has already cut a run of slashes to one. The size test
    // keeps the root: "//" ends as "/".
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// Where the last component of a standardised path starts.
size_t lastComponentStart(const std::string& path) {
    // Without this case the root would give 1, the end of the text, and its last component would
    // be empty.
    if (path == "/") return 0;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Where the extension's "." stands in a standardised path, or npos.
size_t extensionDot(const std::string& path) {
    const size_t start = lastComponentStart(path);
    const auto dot = path.rfind('.');
    // In "/a.b/c" the last dot (2) lies before the component's start (5), so it belongs to a
    // directory; in ".hidden" both are 0.
    if (dot == std::string::npos || dot < start || dot == start) return std::string::npos;
    return dot;
}

}  // namespace

std::string lastPathComponent(const std::string& path) {
    const std::string p = standardSlashes(path);
    return p.substr(lastComponentStart(p));
}

std::string pathExtension(const std::string& path) {
    const std::string p = standardSlashes(path);
    const size_t dot = extensionDot(p);
    return dot == std::string::npos ? std::string() : p.substr(dot + 1);
}

std::string stringByDeletingLastPathComponent(const std::string& path) {
    const std::string p = standardSlashes(path);
    if (p == "/") return p;
    const auto slash = p.rfind('/');
    if (slash == std::string::npos) return {};
    // For "/tmp" the cut below would be empty, so the root is answered here.
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

std::string stringByDeletingPathExtension(const std::string& path) {
    const std::string p = standardSlashes(path);
    const size_t dot = extensionDot(p);
    return dot == std::string::npos ? p : p.substr(0, dot);
}

// Scans the path as given, since standardising would drop the trailing slash that has to be
// reported as a last "/".
std::vector<std::string> pathComponents(const std::string& path) {
    std::vector<std::string> out;
    if (path.empty()) return out;
    if (path[0] == '/') out.emplace_back("/");
    size_t p = 0;
    while (p < path.size()) {
        while (p < path.size() && path[p] == '/') ++p;
        if (p == path.size()) break;
        const auto end = path.find('/', p);
        const size_t stop = end == std::string::npos ? path.size() : end;
        out.push_back(path.substr(p, stop - p));
        p = stop;
    }
    if (path.size() > 1 && path.back() == '/') out.emplace_back("/");
    return out;
}

std::string stringByAppendingPathComponent(const std::string& path, const std::string& component) {
    if (path.empty()) return standardSlashes(component);
    if (component.empty()) return standardSlashes(path);
    // Slashes doubled by the join are merged: "/tmp/" and "/a" give "/tmp/a".
    return standardSlashes(path + "/" + component);
}

std::optional<std::string> stringByAppendingPathExtension(const std::string& path, const std::string& extension) {
    const std::string p = standardSlashes(path);
    if (p.empty() || p == "/" || (!extension.empty() && extension[0] == '/')) return std::nullopt;
    return p + "." + extension;
}

}  // namespace zm
