#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/HTTPServer.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {

// One answer fetched with libcurl.
struct Fetched {
    long status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case, as sent
    std::vector<std::string> rawHeaderNames;     // names as sent
};

// A fresh device whose Wi-Fi is the loopback interface, the bundle's
// resources, and a transfer site served on a free loopback port.
class WifiSiteTest : public TestDevice {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves the handlers the factory makes on 127.0.0.1.
    void serve(platform::HTTPServer::Factory factory);
    std::uint16_t port() const { return server_->port(); }
    std::string url(const std::string& path) const;

    // libcurl: GET (or another method without body), and POST of raw bytes.
    Fetched fetch(const std::string& path, const std::string& method = "GET") const;
    Fetched post(const std::string& path, const std::string& contentType, const std::string& body) const;
    // Runs the curl command with these arguments; answers its standard output.
    std::string curl(const std::vector<std::string>& arguments) const;

    static void writeFile(const std::filesystem::path& path, const std::string& bytes);
    static std::string readFile(const std::filesystem::path& path);
    // The names in a folder (none when it is missing).
    static std::vector<std::string> entries(const std::filesystem::path& folder);

private:
    std::unique_ptr<platform::HTTPServer> server_;
};

}  // namespace kestrin::test
