/*
 * Checks that the markup and script engine wrappers can load their libraries at run time and
 * explain a failure. Both wrappers are reduced to the same pair of callables in one table, and
 * each test walks that table, so a further engine needs just another row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/webkit/DuktapeLibrary.h"
#include "platform/webkit/XMLLibrary.h"

namespace {

using platform::DuktapeLibrary;
using platform::XMLLibrary;

// A loader, as the tests call it: whether the library of that name loaded, and why not.
using Load = std::function<bool(const std::string& soname, std::string* reason)>;

// One row per engine. The firstFunction field must name the function whose absence the loader
// reports first, since the failure test looks for exactly that name in the reason.
struct Loader {
    const char* name;
    Load load;
    std::function<bool(std::string*)> shared;
    const char* firstFunction;
};

// The lambdas turn an optional and a pointer into plain booleans, which lets one loop serve both
// wrappers.
const Loader kLoaders[] = {
    {"markup", [](const std::string& s, std::string* r) { return XMLLibrary::load(s, r).has_value(); },
     [](std::string* r) { return XMLLibrary::shared(r) != nullptr; }, "htmlReadMemory"},
    {"script", [](const std::string& s, std::string* r) { return DuktapeLibrary::load(s, r).has_value(); },
     [](std::string* r) { return DuktapeLibrary::shared(r) != nullptr; }, "duk_create_heap"},
};

TEST(WebEngineLibrariesTest, EveryFunctionResolvesInTheInstalledLibrary) {
    for (const Loader& loader : kLoaders) {
        SCOPED_TRACE(loader.name);
        std::string reason;
        EXPECT_TRUE(loader.shared(&reason)) << reason;
    }
}

TEST(WebEngineLibrariesTest, AMissingLibraryOrFunctionIsReportedByName) {
    for (const Loader& loader : kLoaders) {
        SCOPED_TRACE(loader.name);
        std::string reason;
        // The reason must contain the requested file name, so a user can tell which library is
        // absent.
        EXPECT_FALSE(loader.load("libkestrin-no-such-engine.so.2", &reason));
        EXPECT_NE(reason.find("libkestrin-no-such-engine.so.2"), std::string::npos) << reason;
        // The C library loads, but holds none of the engine's functions.
        reason.clear();
        EXPECT_FALSE(loader.load("libc.so.6", &reason));
        EXPECT_NE(reason.find(std::string(loader.firstFunction) + " not found in libc.so.6"), std::string::npos)
            << reason;
    }
}

}  // namespace
