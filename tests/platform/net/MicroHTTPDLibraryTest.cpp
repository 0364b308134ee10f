/*
 * Checks both ways of reaching an HTTP server library that is loaded at run time: load() must fail
 * with a reason naming what was missing, and shared() must hand out one usable set of functions.
 * The second test needs the real library on the machine.
 */
#include "platform/net/MicroHTTPDLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::MicroHTTPDLibrary;

TEST(MicroHTTPDLibraryTest, AMissingLibraryOrFunctionIsReportedByName) {
    struct Case {
        const char* soname;
        const char* reported;
    };
    // The C library loads, but holds none of the server's functions.
    for (const Case& c : {Case{"libkestrin-no-such-server.so.12", "libkestrin-no-such-server.so.12"},
                          Case{"libc.so.6", "MHD_add_response_header not found in libc.so.6"}}) {
        SCOPED_TRACE(c.soname);
        std::string reason;
        EXPECT_FALSE(MicroHTTPDLibrary::load(c.soname, &reason));
        // In the second case opening succeeds and a function lookup fails, so the reason must name
        // both function and library.
        EXPECT_NE(reason.find(c.reported), std::string::npos) << reason;
        EXPECT_NE(MicroHTTPDLibrary::unavailableMessage(reason).find(reason), std::string::npos);
    }
}

TEST(MicroHTTPDLibraryTest, TheSharedLibraryMakesAResponse) {
    std::string reason;
    const MicroHTTPDLibrary* library = MicroHTTPDLibrary::shared(&reason);
    ASSERT_NE(library, nullptr) << reason;
    EXPECT_EQ(library, MicroHTTPDLibrary::shared());
    char body[] = "hello";
    // MUST_COPY gives the response its own copy of the 5 bytes, so it does not depend on the local
    // buffer.
    MHD_Response* response = library->MHD_create_response_from_buffer(5, body, MHD_RESPMEM_MUST_COPY);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(library->MHD_add_response_header(response, "Content-Type", "text/plain"), MHD_YES);
    library->MHD_destroy_response(response);
}

}  // namespace
