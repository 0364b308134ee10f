#pragma once

#include <optional>
#include <string>

namespace platform {

// The URL through which the authorisation screen hands control back to the
// app: "db-<app key>://1/connect?state=S&uid=U&credential=C" when the user
// allowed the link, "db-<app key>://1/cancel?state=S" when not. Parsed from
// outside input: anything else is refused.
struct DropboxCallbackURL {
    bool allowed = false;
    std::string state;
    std::string userID;
    std::string credential;

    // The URL for an app key.
    std::string text(const std::string& appKey) const;
    // nullopt unless the URL has the app's scheme (any case) and one of the two forms.
    static std::optional<DropboxCallbackURL> parse(const std::string& url, const std::string& appKey);
};

}  // namespace platform
