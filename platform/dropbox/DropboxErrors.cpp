/*
 * Builds errors in the client's one domain from a code and description.
 */
#include "platform/dropbox/DropboxErrors.h"

namespace platform {

Error dropboxError(long code, const std::string& description) {
    return Error::withDescription(kDropboxErrorDomain, code, description);
}

}  // namespace platform
