#pragma once

#include <string>

namespace platform {

// How long a credential is kept, with the platform's values.
enum class NSURLCredentialPersistence { None = 0, ForSession = 1, Permanent = 2 };

// A user name and password for a protection space. The password is a secret:
// never logged.
struct NSURLCredential {
    std::string user;
    std::string password;
    NSURLCredentialPersistence persistence = NSURLCredentialPersistence::ForSession;
};

// Where a credential applies: a server and one realm of it.
struct NSURLProtectionSpace {
    std::string host;
    long port = 0;
    std::string protocol;  // "http" or "https"
    std::string realm;
    std::string authenticationMethod = "NSURLAuthenticationMethodHTTPBasic";
    bool operator==(const NSURLProtectionSpace&) const = default;
    // "protocol://host:port realm", the name a stored credential is kept under.
    std::string key() const;
};

}  // namespace platform
