#pragma once

#include <dlfcn.h>

#include <optional>
#include <string>
#include <utility>

namespace platform {

// Opens a library by its name for the life of the process (the handle is
// never closed), its symbols kept to itself; nullptr, with the loader's words
// in `reason`, when it is missing.
inline void* openDynamicLibrary(const std::string& soname, std::string* reason) {
    void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && reason) {
        const char* text = ::dlerror();
        *reason = text ? text : soname + " not found";
    }
    return handle;
}

// Resolves one function of an opened library into `out`, unless an earlier
// one failed (`reason` not empty); names the missing function in `reason`.
template <typename Function>
void resolveDynamicFunction(void* handle, const char* name, Function& out, std::string& reason) {
    if (!reason.empty()) return;
    out = reinterpret_cast<Function>(::dlsym(handle, name));
    if (!out) reason = std::string(name) + " not found";
}

// Whether every function of a library was resolved (`reason` empty); if not,
// the missing one named with the library in `reasonOut`.
inline bool dynamicLibraryResolved(const std::string& reason, const std::string& soname, std::string* reasonOut) {
    if (reason.empty()) return true;
    if (reasonOut) *reasonOut = reason + " in " + soname;
    return false;
}

// The library `load(&reason)` answers (an optional `Library`), loaded once
// for the process on the first call of each kind of `load`; nullptr, with the
// loader's words in `reason`, when it is missing (every later call answers
// the same).
template <typename Library, typename Load>
const Library* sharedDynamicLibraryOf(Load load, std::string* reason) {
    static const auto loaded = [&load] {
        std::pair<std::optional<Library>, std::string> result;
        result.first = load(&result.second);
        return result;
    }();
    if (!loaded.first) {
        if (reason) *reason = loaded.second;
        return nullptr;
    }
    return &*loaded.first;
}

// The library of a `Library` kind (its static load(soname, reason) resolving
// its functions), loaded once for the process on the first call; nullptr,
// with the loader's words in `reason`, when it is missing (every later call
// answers the same).
template <typename Library>
const Library* sharedDynamicLibrary(const char* soname, std::string* reason) {
    return sharedDynamicLibraryOf<Library>(
        [soname](std::string* loadReason) { return Library::load(soname, loadReason); }, reason);
}

}  // namespace platform
