#include "common/PublicSuffixList.h"

#include "common/PublicSuffixLibrary.h"

namespace PublicSuffixList {

namespace {

// The library and the newest list available: the system file when
// psl_latest can read it, else the built-in data (which must never be
// freed). Without the library there is no list: no domain is registrable.
struct LoadedSuffixList {
    const PublicSuffixLibrary* library = PublicSuffixLibrary::shared();
    psl_ctx_t* loaded = library ? library->psl_latest(nullptr) : nullptr;
    ~LoadedSuffixList() {
        if (loaded) library->psl_free(loaded);
    }
    const psl_ctx_t* get() const {
        if (!library) return nullptr;
        return loaded ? loaded : library->psl_builtin();
    }
};

const LoadedSuffixList& holder() {
    static const LoadedSuffixList held;
    return held;
}

}  // namespace

std::optional<std::string> registrableDomain(const std::string& host) {
    const psl_ctx_t* psl = holder().get();
    if (!psl || host.empty()) return std::nullopt;
    const char* domain = holder().library->psl_registrable_domain(psl, host.c_str());
    if (!domain) return std::nullopt;
    return std::string(domain);
}

bool isKnownTopLevelDomain(const std::string& label) {
    const psl_ctx_t* psl = holder().get();
    if (!psl || label.empty()) return false;
    return holder().library->psl_is_public_suffix2(psl, label.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

}  // namespace PublicSuffixList
