#include "platform/net/CurlLibrary.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/net/NetworkLibraryPreparation.h"

namespace {

using platform::CurlLibrary;

TEST(CurlLibraryTest, AMissingLibraryIsReportedWithItsName) {
    std::string reason;
    EXPECT_FALSE(CurlLibrary::load("libkestrin-no-such-network.so.4", &reason));
    EXPECT_NE(reason.find("libkestrin-no-such-network.so.4"), std::string::npos) << reason;
    EXPECT_NE(CurlLibrary::unavailableMessage(reason).find(reason), std::string::npos);
}

TEST(CurlLibraryTest, TheSharedLibraryMakesAndConfiguresATransfer) {
    std::string reason;
    const CurlLibrary* curl = CurlLibrary::shared(&reason);
    ASSERT_NE(curl, nullptr) << reason;
    EXPECT_EQ(curl, CurlLibrary::shared());
    std::unique_ptr<CURL, decltype(curl->curl_easy_cleanup)> handle(curl->curl_easy_init(), curl->curl_easy_cleanup);
    ASSERT_TRUE(handle);
    EXPECT_EQ(curl->setopt(handle.get(), CURLOPT_URL, "https://example.com/"), CURLE_OK);
    EXPECT_EQ(curl->setopt(handle.get(), CURLOPT_TIMEOUT_MS, 1000L), CURLE_OK);
    EXPECT_EQ(curl->setopt(handle.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(1024)), CURLE_OK);
    EXPECT_EQ(curl->curl_getdate("Sun, 06 Nov 1994 08:49:37 GMT", nullptr), 784111777);
}

// The start's preparation loads the library on its thread, which it joins when
// it goes; requests sent meanwhile from other threads get the one library it
// loads, waiting for the rest of the loading when it is under way.
TEST(CurlLibraryTest, ThePreparationLoadsTheOneSharedLibraryAndEndsWithIt) {
    std::vector<const CurlLibrary*> found(4, nullptr);
    {
        const platform::NetworkLibraryPreparation preparation;
        std::vector<std::jthread> senders;
        for (auto& library : found) senders.emplace_back([&library] { library = CurlLibrary::shared(); });
    }
    const CurlLibrary* curl = CurlLibrary::shared();
    ASSERT_NE(curl, nullptr);
    for (const CurlLibrary* library : found) EXPECT_EQ(library, curl);
    std::unique_ptr<CURL, decltype(curl->curl_easy_cleanup)> handle(curl->curl_easy_init(), curl->curl_easy_cleanup);
    EXPECT_TRUE(handle);
}

}  // namespace
