/*
 * Holds an account's identity and credential, and ends its link once, telling the handler given at
 * construction.
 */
#include "platform/dropbox/DropboxAccount.h"

#include <algorithm>

namespace platform {

DropboxAccount::DropboxAccount(std::string userID, Info info, std::string credential, UnlinkHandler onUnlink)
    : userID_(std::move(userID)), info_(std::move(info)), credential_(std::move(credential)),
      onUnlink_(std::move(onUnlink)) {}

DropboxAccount::~DropboxAccount() {
    // The credential leaves no copy in freed memory.
    std::fill(credential_.begin(), credential_.end(), '\0');
}

void DropboxAccount::unlink() {
    // A call that finds the link already ended returns before reaching the handler.
    if (!linked_.exchange(false)) return;
    if (onUnlink_) onUnlink_(*this);
}

}  // namespace platform
