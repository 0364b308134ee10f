/*
 * Runs a small loopback web site on libmicrohttpd (MHD) and keeps a record of what clients sent to
 * it. The constructor starts the daemon, whose own thread calls onRequest; that gathers one
 * request over several calls in a Pending, hands it to answer() and queues the handler's response.
 * answer() records the request before running the handler, so the server's thread and the test
 * share requests_ under a mutex. The destructor stops the daemon while the members it uses still
 * exist.
 */
#include "tests/support/web/WebTestServer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <microhttpd.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace kestrin::test {

namespace {

// A new RSA key and a certificate for 127.0.0.1 signed by that key, as PEM.
bool makeSelfSigned(std::string* keyPEM, std::string* certificatePEM) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (!key) return false;
    X509* x509 = X509_new();
    // The version field counts from zero, so 2 means X.509 v3.
    X509_set_version(x509, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
    // Valid from a minute ago until a day ahead, so a clock slightly behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(x509), -60);
    X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
    X509_set_pubkey(x509, key);
    X509_NAME* name = X509_get_subject_name(x509);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer equal to subject makes it self-signed. The signature covers the fields set so far, so
    // signing comes last.
    X509_set_issuer_name(x509, name);
    X509_sign(x509, key, EVP_sha256());
    auto toPEM = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        // The data still belongs to the BIO, so it is copied before BIO_free.
        const long size = BIO_get_mem_data(bio, &data);
        std::string out(data, static_cast<size_t>(size));
        BIO_free(bio);
        return out;
    };
    *keyPEM = toPEM([&](BIO* bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); });
    *certificatePEM = toPEM([&](BIO* bio) { PEM_write_bio_X509(bio, x509); });
    X509_free(x509);
    EVP_PKEY_free(key);
    return !keyPEM->empty() && !certificatePEM->empty();
}

struct Pending {
    WebTestServer::Request request;
};

// Returning MHD_YES asks for the next header. A name sent twice keeps its last value.
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* request = static_cast<WebTestServer::Request*>(cls);
    std::string name = key;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    request->headers[name] = value ? value : "";
    return MHD_YES;
}

// MHD calls this several times per request: first with an empty state, then once per piece of
// body, and at last with an upload size of zero, when the response is due.
MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                     const char* upload, size_t* uploadSize, void** state) {
    auto* server = static_cast<WebTestServer*>(cls);
    auto* pending = static_cast<Pending*>(*state);
    if (!pending) {
        pending = new Pending;  // freed by onCompleted
        *state = pending;
        pending->request.method = method;
        std::string target = url;
        pending->request.path = target;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, &pending->request);
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
        (void)info;
        // Both stay null when the client sent no Basic credentials, leaving user and password
        // empty.
        char* password = nullptr;
        char* user = MHD_basic_auth_get_username_password(connection, &password);
        if (user) pending->request.user = user;
        if (password) pending->request.password = password;
        MHD_free(user);
        MHD_free(password);
        std::string query;
        // MHD hands over parsed, unescaped arguments, so the query is rebuilt: "?a=1&b" gives
        // "a=1&b", but "?q=a%20b" gives "q=a b".
        MHD_get_connection_values(
            connection, MHD_GET_ARGUMENT_KIND,
            [](void* cls, MHD_ValueKind, const char* key, const char* value) -> MHD_Result {
                auto* q = static_cast<std::string*>(cls);
                if (!q->empty()) *q += '&';
                *q += key;
                if (value) *q += std::string("=") + value;
                return MHD_YES;
            },
            &query);
        pending->request.query = query;
        return MHD_YES;
    }
    // Setting the size to zero tells MHD that the whole piece was consumed; otherwise it would
    // offer the rest again.
    if (*uploadSize > 0) {
        pending->request.body.append(upload, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    const WebTestServer::Response answer = server->answer(pending->request);
    // The answer is a local, so MHD must copy the body, which may be sent after this returns.
    MHD_Response* response = MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()),
                                                             MHD_RESPMEM_MUST_COPY);
    for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    MHD_Result result;
    // A 401 without a realm goes out as an ordinary response, with no challenge added.
    if (answer.status == 401 && !answer.basicRealm.empty()) {
        result = MHD_queue_basic_auth_fail_response(connection, answer.basicRealm.c_str(), response);
    } else {
        result = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    }
    // Drops only this function's reference; the queued response holds its own.
    MHD_destroy_response(response);
    return result;
}

// Also runs for requests that broke off early, so a half-read Pending is freed too.
void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Pending*>(*state);
    *state = nullptr;
}

}  // namespace

// On failure daemon_ stays null and port_ zero, which isRunning() reports; nothing is thrown.
WebTestServer::WebTestServer(Handler handler, Kind kind) : handler_(std::move(handler)), kind_(kind) {
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD;
    if (kind_ == Kind::TLS) {
        if (!makeSelfSigned(&key_, &certificate_)) return;
        flags |= MHD_USE_TLS;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port zero lets the system choose a free one, read back below once the daemon is bound.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    MHD_Daemon* daemon = nullptr;
    if (kind_ == Kind::TLS) {
        daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_SOCK_ADDR, &address,
                                  MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, nullptr, MHD_OPTION_HTTPS_MEM_KEY,
                                  key_.c_str(), MHD_OPTION_HTTPS_MEM_CERT, certificate_.c_str(), MHD_OPTION_END);
    } else {
        daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &onRequest, this, MHD_OPTION_SOCK_ADDR, &address,
                                  MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, nullptr, MHD_OPTION_END);
    }
    if (!daemon) return;
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : 0;
    daemon_ = daemon;
}

WebTestServer::~WebTestServer() {
    if (daemon_) MHD_stop_daemon(static_cast<MHD_Daemon*>(daemon_));
}

std::string WebTestServer::url(const std::string& path) const {
    return std::string(kind_ == Kind::TLS ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<WebTestServer::Request> WebTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Compares the path without its query, so "/a?x=1" counts for "/a".
int WebTestServer::requestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(),
                                          [&](const Request& r) { return r.path == path; }));
}

// The two locks are separate so that a handler can call requests() or requestCount() without
// deadlock; it then finds the current request already counted.
WebTestServer::Response WebTestServer::answer(const Request& request) {
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    std::lock_guard lock(answerMutex_);
    return handler_(request);
}

}  // namespace kestrin::test
