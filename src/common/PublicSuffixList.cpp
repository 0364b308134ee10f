#include "common/PublicSuffixList.h"

#include <libpsl.h>

namespace PublicSuffixList {

namespace {

// The newest list available: the system file when psl_latest can read it,
// else the built-in data (which must never be freed).
const psl_ctx_t* context() {
    struct Holder {
        psl_ctx_t* loaded = psl_latest(nullptr);
        ~Holder() {
            if (loaded) psl_free(loaded);
        }
        const psl_ctx_t* get() const { return loaded ? loaded : psl_builtin(); }
    };
    static const Holder holder;
    return holder.get();
}

}  // namespace

std::optional<std::string> registrableDomain(const std::string& host) {
    const psl_ctx_t* psl = context();
    if (!psl || host.empty()) return std::nullopt;
    const char* domain = psl_registrable_domain(psl, host.c_str());
    if (!domain) return std::nullopt;
    return std::string(domain);
}

bool isKnownTopLevelDomain(const std::string& label) {
    const psl_ctx_t* psl = context();
    if (!psl || label.empty()) return false;
    return psl_is_public_suffix2(psl, label.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

}  // namespace PublicSuffixList
