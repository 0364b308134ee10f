#include "platform/net/MicroHTTPDLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::MicroHTTPDLibrary;

TEST(MicroHTTPDLibraryTest, AMissingLibraryIsReportedWithItsName) {
    std::string reason;
    EXPECT_FALSE(MicroHTTPDLibrary::load("libkestrin-no-such-server.so.12", &reason));
    EXPECT_NE(reason.find("libkestrin-no-such-server.so.12"), std::string::npos) << reason;
    EXPECT_NE(MicroHTTPDLibrary::unavailableMessage(reason).find(reason), std::string::npos);
}

TEST(MicroHTTPDLibraryTest, ALibraryWithoutTheServerFunctionsIsReportedWithTheMissingOne) {
    // The C library loads, but holds none of the server's functions.
    std::string reason;
    EXPECT_FALSE(MicroHTTPDLibrary::load("libc.so.6", &reason));
    EXPECT_NE(reason.find("MHD_add_response_header not found in libc.so.6"), std::string::npos) << reason;
}

TEST(MicroHTTPDLibraryTest, TheSharedLibraryMakesAResponse) {
    std::string reason;
    const MicroHTTPDLibrary* library = MicroHTTPDLibrary::shared(&reason);
    ASSERT_NE(library, nullptr) << reason;
    EXPECT_EQ(library, MicroHTTPDLibrary::shared());
    char body[] = "hello";
    MHD_Response* response = library->MHD_create_response_from_buffer(5, body, MHD_RESPMEM_MUST_COPY);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(library->MHD_add_response_header(response, "Content-Type", "text/plain"), MHD_YES);
    library->MHD_destroy_response(response);
}

}  // namespace
