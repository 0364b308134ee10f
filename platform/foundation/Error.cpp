/*
 * Keeps a description under the user-info key that localizedDescription() tries first; without a
 * string there, the sentence is built from domain and code, as in "(NSPOSIXErrorDomain error 2.)".
 */
#include "platform/foundation/Error.h"

namespace platform {

Error Error::withDescription(std::string domain, long code, const std::string& description) {
    Value info;
    info.set(NSLocalizedDescriptionKey, description);
    return Error(std::move(domain), code, std::move(info));
}

std::string Error::localizedDescription() const {
    if (const auto* text = userInfo[NSLocalizedDescriptionKey].string()) return *text;
    return "The operation couldn\xE2\x80\x99t be completed. (" + domain + " error " +
           std::to_string(code) + ".)";
}

}  // namespace platform
