// Build-time tool: the configuration store's seed database from the readable
// seed files of the app's resources.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "store/ConfigurationSeed.h"

namespace {

constexpr const char* kUsage =
    "Usage: kestrin_seed --resources DIR --output FILE\n"
    "\n"
    "Builds the configuration database FILE from the seed files in DIR/seed.\n"
    "DIR/Info.plist is the app's bundle information: it must give the\n"
    "database version \"ZM_DBVersion\", and its configuration key encrypts\n"
    "the template titles and values.\n";

// The message goes to stderr, and the 1 returned here becomes main's exit status, which sets a
// failed build of the database apart from the 2 given for wrong usage.
int failWith(const std::string& message) {
    std::fprintf(stderr, "kestrin_seed: error: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path resources, output;
    for (int i = 1; i < argc; ++i) {
        // An option at the very end has no value: with `--output` as the sole argument, i is 1 and
        // argc is 2, so 2 < 2 is false and the option falls through to the usage error instead of
        // taking a value that is not there.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--resources") == 0 && hasValue) {
            resources = argv[++i];
        } else if (std::strcmp(argv[i], "--output") == 0 && hasValue) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "kestrin_seed: unknown or incomplete option '%s'\n\n%s", argv[i], kUsage);
            return 2;
        }
    }
    // An option given an empty value counts as missing here, since its path is empty too.
    if (resources.empty() || output.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // The bundle information decides the configuration key the app decrypts
    // templates with, so it must be the app's own.
    platform::NSBundle::setResourcePath(resources);
    // Asked for only after the resource path is set, so that the information read is that of the
    // given directory.
    const auto& bundle = platform::NSBundle::mainBundle();
    if (!bundle.infoDictionary().dictionary())
        return failWith((resources / "Info.plist").string() + ": missing or not a property list");
    // The version is only checked here and not handed to buildDatabase; a missing entry, one that
    // is not a text and an empty text fail alike.
    const auto* version = bundle.objectForInfoDictionaryKey(kestrin::ConfigurationSeed::kDBVersionInfoKey).string();
    if (!version || version->empty())
        return failWith(
            (resources / "Info.plist").string() + ": \"" + kestrin::ConfigurationSeed::kDBVersionInfoKey +
            "\" must be a text that is not empty: the app re-seeds its configuration store when it changes");

    platform::Error error;
    if (!kestrin::ConfigurationSeed::buildDatabase(resources / "seed", output, &error))
        return failWith(error.localizedDescription());
    return 0;
}
