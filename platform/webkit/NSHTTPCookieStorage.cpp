#include "platform/webkit/NSHTTPCookieStorage.h"

#include "platform/net/CurlLibrary.h"
#include "platform/net/CurlTransfer.h"

namespace platform {

NSHTTPCookieStorage& NSHTTPCookieStorage::sharedHTTPCookieStorage() {
    static NSHTTPCookieStorage storage;
    return storage;
}

NSHTTPCookieStorage::NSHTTPCookieStorage() {
    CurlTransfer::globalInit();
    // Without the network library there is no transfer to keep cookies for:
    // the store stays empty.
    const CurlLibrary* curl = CurlLibrary::shared();
    CURLSH* share = curl ? curl->curl_share_init() : nullptr;
    if (!share) return;
    curl->curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl->curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &NSHTTPCookieStorage::lock);
    curl->curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &NSHTTPCookieStorage::unlock);
    curl->curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    share_ = share;
}

NSHTTPCookieStorage::~NSHTTPCookieStorage() {
    if (share_) CurlLibrary::shared()->curl_share_cleanup(static_cast<CURLSH*>(share_));
}

// The share's own lock, taken and released by the library in two calls.
void NSHTTPCookieStorage::lock(void*, int, int, void* user) KESTRIN_NO_THREAD_SAFETY_ANALYSIS {
    static_cast<NSHTTPCookieStorage*>(user)->mutex_.lock();
}

void NSHTTPCookieStorage::unlock(void*, int, void* user) KESTRIN_NO_THREAD_SAFETY_ANALYSIS {
    static_cast<NSHTTPCookieStorage*>(user)->mutex_.unlock();
}

namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(CurlLibrary::curl_easy_cleanup)>;

// An easy handle attached to the share, with the cookie engine on; none
// without a share (the network library is missing).
EasyHandle sharedHandle(const CurlLibrary* curl, void* share) {
    if (!share) return EasyHandle(nullptr, nullptr);
    EasyHandle h(curl->curl_easy_init(), curl->curl_easy_cleanup);
    if (h) {
        curl->setopt(h.get(), CURLOPT_SHARE, static_cast<CURLSH*>(share));
        curl->setopt(h.get(), CURLOPT_COOKIEFILE, "");
    }
    return h;
}

}  // namespace

std::vector<std::string> NSHTTPCookieStorage::cookies() const {
    std::vector<std::string> out;
    const CurlLibrary* curl = CurlLibrary::shared();
    auto h = sharedHandle(curl, share_);
    if (!h) return out;
    struct curl_slist* list = nullptr;
    if (curl->curl_easy_getinfo(h.get(), CURLINFO_COOKIELIST, &list) != CURLE_OK) return out;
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
    curl->curl_slist_free_all(list);
    return out;
}

void NSHTTPCookieStorage::deleteAllCookies() {
    const CurlLibrary* curl = CurlLibrary::shared();
    auto h = sharedHandle(curl, share_);
    if (h) curl->setopt(h.get(), CURLOPT_COOKIELIST, "ALL");
}

}  // namespace platform
