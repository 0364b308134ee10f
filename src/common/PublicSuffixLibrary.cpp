/*
 * Binds the libpsl functions at run time into a table of pointers. A load opens the library,
 * resolves the functions and hands out the table only if all were found. The shared table comes
 * from the platform's helper, under the name fixed at build time.
 */
#include "common/PublicSuffixLibrary.h"

#include "platform/foundation/DynamicLibrary.h"

namespace {

// The library's interface version, read from the installed library at
// configuration: the headers the app is built with describe this one.
constexpr const char* kPublicSuffixSoname = KESTRIN_PSL_SONAME;

}  // namespace

std::optional<PublicSuffixLibrary> PublicSuffixLibrary::load(const std::string& soname, std::string* reasonOut) {
    std::string reason;
    void* handle = platform::openDynamicLibrary(soname, reasonOut);
    if (!handle) return std::nullopt;
    PublicSuffixLibrary p;
    // The look-ups report into a local text, since reasonOut may be null or already hold words;
    // one emptiness test then covers all five.
    platform::resolveDynamicFunction(handle, "psl_builtin", p.psl_builtin, reason);
    platform::resolveDynamicFunction(handle, "psl_free", p.psl_free, reason);
    platform::resolveDynamicFunction(handle, "psl_is_public_suffix2", p.psl_is_public_suffix2, reason);
    platform::resolveDynamicFunction(handle, "psl_latest", p.psl_latest, reason);
    platform::resolveDynamicFunction(handle, "psl_registrable_domain", p.psl_registrable_domain, reason);
    if (!reason.empty()) {
        if (reasonOut) *reasonOut = reason + " in " + soname;
        return std::nullopt;
    }
    return p;
}

const PublicSuffixLibrary* PublicSuffixLibrary::shared(std::string* reason) {
    return platform::sharedDynamicLibrary<PublicSuffixLibrary>(kPublicSuffixSoname, reason);
}
