/*
 * Cuts the path at its slashes, checks the parts after the first with plain, and lets the first
 * part, the number of parts and the method together pick the kind. Whatever fits no row ends in
 * nullopt, which does not tell a wrong path from a wrong method.
 */
#include "backend-server/BackendRoute.h"

#include <vector>

namespace kestrin::backend {

namespace {

bool plain(const std::string& segment) {
    return !segment.empty() && segment.size() <= BackendRoute::kMaxSegmentLength && segment != "." &&
           segment != ".." &&
           segment.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
               std::string::npos;
}

}  // namespace

std::optional<BackendRoute> BackendRoute::parse(const std::string& method, const std::string& path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 1;
    while (true) {
        const size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
        // Ends a path of many slashes early. A fourth part with no slash after it still leaves the
        // loop, and then matches no route.
        if (parts.size() > 3) return std::nullopt;
    }
    // Part 0 is left out since it is only compared with fixed words. A trailing slash gives an
    // empty last part, so "/files/" becomes {"files", ""} and is refused here.
    for (size_t i = 1; i < parts.size(); ++i) {
        if (!plain(parts[i])) return std::nullopt;
    }
    const bool post = method == "POST";
    const bool get = method == "GET";
    if (parts[0] == "classes") {
        if (parts.size() == 2 && post) return BackendRoute{Kind::CreateRecord, parts[1], {}};
        if (parts.size() == 3 && post) return BackendRoute{Kind::UpdateRecord, parts[1], parts[2]};
        if (parts.size() == 3 && get) return BackendRoute{Kind::GetRecord, parts[1], parts[2]};
    } else if (parts[0] == "files" && parts.size() == 2) {
        if (post) return BackendRoute{Kind::UploadFile, parts[1], {}};
        if (get) return BackendRoute{Kind::DownloadFile, parts[1], {}};
    } else if (parts[0] == "functions" && parts.size() == 2 && post) {
        return BackendRoute{Kind::CallFunction, parts[1], {}};
    } else if (parts[0] == "connectivity" && parts.size() == 1 && get) {
        return BackendRoute{Kind::Connectivity, {}, {}};
    }
    return std::nullopt;
}

}  // namespace kestrin::backend
