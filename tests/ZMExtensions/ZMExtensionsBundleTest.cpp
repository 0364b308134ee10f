/*
 * Checks that the library looks up its texts and images in its own ZMExtensions folder inside the
 * main bundle, and falls back to the key or to no image. The first test reads the shipped table,
 * while the others point the main bundle at a temporary folder whose contents they control.
 */
#include "ZMExtensions/ZMExtensionsBundle.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/graphics/UIImage.h"
#include "tests/ZMExtensions/ZMTestSupport.h"

namespace {

using zm::test::MainBundleOverride;
using zm::test::TempFolder;
using zm::test::writeFile;

TEST(ZMExtensionsBundleTest, ShippedTableHoldsTheLibraryTexts) {
    const auto bundle = zm::ZMExtensionsBundle();
    EXPECT_EQ(bundle.resourcePath().filename(), "ZMExtensions");
    EXPECT_EQ(bundle.resourcePath().parent_path(), platform::NSBundle::mainBundle().resourcePath());
    EXPECT_TRUE(bundle.pathForResource("ZMExtensionsLocalizable", "strings"));
    EXPECT_FALSE(bundle.bundleIdentifier().empty());

    // The last case has no entry in the table, so the lookup must return the key unchanged.
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"bytes", "bytes"},
        {"KB", "KB"},
        {"MB", "MB"},
        {"GB", "GB"},
        {"ZMExtensions.alert.action.retry", "Retry"},
        {"ZMExtensions.alert.action.abort", "Abort"},
        {"no.such.key", "no.such.key"},
    };
    for (const auto& c : cases) EXPECT_EQ(zm::ZMExtensionsLocalizedString(c.key), c.text) << c.key;
}

TEST(ZMExtensionsBundleTest, FollowsTheMainBundleAndKeepsItsTextsApart) {
    TempFolder resources;
    // Both tables hold "KB" with different texts, so the answer shows which one was read.
    writeFile(resources.path() / "Localizable.strings", "\"KB\" = \"app kilobytes\";\n");
    writeFile(resources.path() / "ZMExtensions" / "ZMExtensionsLocalizable.strings", "\"KB\" = \"Ko\";\n");
    // This image lies in the library's folder and spinner2 beside that folder, so only this one
    // may be found.
    writeFile(resources.path() / "ZMExtensions" / "spinner.png", zm::test::pngHeader(16, 8));
    writeFile(resources.path() / "spinner2.png", zm::test::pngHeader(4, 4));
    MainBundleOverride bundle(resources.path());

    EXPECT_EQ(zm::ZMExtensionsLocalizedString("KB"), "Ko");
    EXPECT_EQ(zm::ZMExtensionsLocalizedString("MB"), "MB");
    EXPECT_EQ(platform::NSLocalizedString("KB"), "app kilobytes");

    const auto image = zm::ZMExtensionsImage("spinner");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (platform::CGSize{16, 8}));
    // The main bundle's images are not the library's.
    EXPECT_FALSE(zm::ZMExtensionsImage("spinner2"));
    EXPECT_FALSE(zm::ZMExtensionsImage("missing"));
}

TEST(ZMExtensionsBundleTest, MissingTableAnswersTheKey) {
    // The folder stays empty, so there is neither a table nor a library folder to read from.
    TempFolder resources;
    MainBundleOverride bundle(resources.path());
    EXPECT_EQ(zm::ZMExtensionsLocalizedString("bytes"), "bytes");
    EXPECT_FALSE(zm::ZMExtensionsImage("progress"));
}

}  // namespace
