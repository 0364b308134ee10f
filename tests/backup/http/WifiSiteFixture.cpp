/*
 * Gives the transfer-site tests a device on loopback Wi-Fi, a server to run and several ways to
 * talk to it. A test calls serve() first, since url() and the requests built on it read the port
 * from the running server. fetch() and post() set up a libcurl handle and leave the transfer and
 * its clean-up to perform(), while curl() runs the command-line tool in a child process. The file
 * helpers prepare and inspect what the site reads and writes.
 */
#include "tests/backup/http/WifiSiteFixture.h"

#include <curl/curl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/foundation/DeviceProfile.h"

namespace kestrin::test {

namespace {

// The data has no terminating zero, so the length is passed on. Returning a different count would
// make libcurl abort the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

size_t appendHeader(char* data, size_t size, size_t count, void* out) {
    auto* fetched = static_cast<Fetched*>(out);
    std::string line(data, size * count);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
        fetched->rawHeaderNames.push_back(name);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        // A repeated header overwrites the earlier value here, while rawHeaderNames keeps both
        // names.
        fetched->headers[name] = value;
    }
    return size * count;
}

// Takes over the handle and frees it, so callers must not use it afterwards.
Fetched perform(CURL* handle) {
    Fetched fetched;
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &fetched.body);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &fetched);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 20L);
    // Keeps proxy settings in the environment from diverting loopback requests.
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    // When the transfer fails, status stays 0, which no HTTP answer carries.
    if (curl_easy_perform(handle) == CURLE_OK) curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &fetched.status);
    curl_easy_cleanup(handle);
    return fetched;
}

}  // namespace

void WifiSiteTest::SetUp() {
    TestDevice::SetUp();
    platform::DeviceProfile profile;
    // Set after the base SetUp so that the loopback choice is the one in force.
    profile.wifiInterface = "lo";
    platform::DeviceProfile::setCurrent(profile);
}

void WifiSiteTest::TearDown() {
    // Tests that never call serve() have no server here.
    if (server_) server_->stop();
    server_.reset();
    TestDevice::TearDown();
}

void WifiSiteTest::serve(platform::HTTPServer::Factory factory) {
    server_ = std::make_unique<platform::HTTPServer>(std::move(factory), platform::HTTPServer::Options{});
    ASSERT_TRUE(server_->start());
}

std::string WifiSiteTest::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

Fetched WifiSiteTest::fetch(const std::string& path, const std::string& method) const {
    CURL* handle = curl_easy_init();
    const std::string address = url(path);
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    // Stops libcurl from folding "/../" out of the path, so the site receives it as written.
    curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
    if (method == "HEAD") {
        // With a custom HEAD method libcurl would wait for a body that never comes.
        curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    return perform(handle);
}

Fetched WifiSiteTest::post(const std::string& path, const std::string& contentType, const std::string& body) const {
    CURL* handle = curl_easy_init();
    const std::string address = url(path);
    curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
    // libcurl does not copy these bytes; they stay valid because the transfer ends before post()
    // returns. The explicit size lets the body contain zero bytes.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    auto fetched = perform(handle);
    // libcurl reads the list during the transfer, so it is freed after perform().
    curl_slist_free_all(headers);
    return fetched;
}

std::string WifiSiteTest::curl(const std::vector<std::string>& arguments) const {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::vector<char*> argv;
        std::vector<std::string> all = {"curl", "--silent", "--noproxy", "*", "--max-time", "20"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        // The pointers refer into the strings of all, so that vector must be complete before they
        // are taken.
        for (auto& argument : all) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execvp("curl", argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string out;
    char buffer[4096];
    // Reads to the end before waiting for the child; a child blocked on a full pipe would
    // otherwise never exit.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

void WifiSiteTest::writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string WifiSiteTest::readFile(const std::filesystem::path& path) {
    // A missing file reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> WifiSiteTest::entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting makes comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kestrin::test
