#include "platform/webkit/NSHTTPCookieStorage.h"

#include <curl/curl.h>

#include "platform/net/CurlTransfer.h"

namespace platform {

NSHTTPCookieStorage& NSHTTPCookieStorage::sharedHTTPCookieStorage() {
    static NSHTTPCookieStorage storage;
    return storage;
}

NSHTTPCookieStorage::NSHTTPCookieStorage() {
    CurlTransfer::globalInit();
    CURLSH* share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &NSHTTPCookieStorage::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &NSHTTPCookieStorage::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    share_ = share;
}

NSHTTPCookieStorage::~NSHTTPCookieStorage() { curl_share_cleanup(static_cast<CURLSH*>(share_)); }

void NSHTTPCookieStorage::lock(void*, int, int, void* user) { static_cast<NSHTTPCookieStorage*>(user)->mutex_.lock(); }

void NSHTTPCookieStorage::unlock(void*, int, void* user) { static_cast<NSHTTPCookieStorage*>(user)->mutex_.unlock(); }

namespace {

// An easy handle attached to the share, with the cookie engine on.
std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> sharedHandle(void* share) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
    if (h) {
        curl_easy_setopt(h.get(), CURLOPT_SHARE, static_cast<CURLSH*>(share));
        curl_easy_setopt(h.get(), CURLOPT_COOKIEFILE, "");
    }
    return h;
}

}  // namespace

std::vector<std::string> NSHTTPCookieStorage::cookies() const {
    std::vector<std::string> out;
    auto h = sharedHandle(share_);
    if (!h) return out;
    struct curl_slist* list = nullptr;
    if (curl_easy_getinfo(h.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
    // Netscape lines: domain, subdomains, path, secure, expiry, name, value.
    for (auto* item = list; item; item = item->next) {
        std::vector<std::string> fields;
        std::string line = item->data;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        if (fields.size() >= 7) out.push_back(fields[0] + " " + fields[5] + "=" + fields[6]);
    }
    curl_slist_free_all(list);
    return out;
}

void NSHTTPCookieStorage::deleteAllCookies() {
    auto h = sharedHandle(share_);
    if (h) curl_easy_setopt(h.get(), CURLOPT_COOKIELIST, "ALL");
}

}  // namespace platform
