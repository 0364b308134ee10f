#pragma once

#include <dlfcn.h>

#include <string>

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

}  // namespace platform
