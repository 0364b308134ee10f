/*
 * Checks the preview images kept for template items: drawn by the shared renderer, stored as one
 * file per item ID in the preview folder, and read back from there. A renderer with a changeable
 * colour stands in for the real drawing, so the colour of a stored preview tells which drawing it
 * came from. Previews exist for configuration items only, and an ID that is not a plain file name
 * is refused for reading and for writing.
 */
#include <sys/stat.h>

#include <filesystem>

#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "store/ZMFileType.h"
#include "tests/items/ItemThumbnailsFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Cards drawn in one colour that the test changes.
class TintedRenderer : public SolidImageRenderer {
public:
    // Counts before the failure check, so the counter shows attempts and not successes. A null
    // image is how a failed drawing is reported.
    ImagePtr generateCardFullSizeiOSProtected(ItemInterationController& item, bool protectedCard) override {
        ++cards;
        if (failing) return nullptr;
        (void)item;
        (void)protectedCard;
        return solid(108, 68, red, 0, 0);
    }
    // The tests tell 200 from 20 by the wide limits 150 and 60, which leaves room for small shifts
    // when the image is scaled and stored.
    uint8_t red = 200;
    bool failing = false;
};

class TemplatePreviewTest : public ItemThumbnailsTest {
protected:
    void SetUp() override {
        ItemThumbnailsTest::SetUp();
        tinted = std::make_shared<TintedRenderer>();
        // Installed after the base setup, so that this renderer is the one in use during the test.
        // The preview folder is then emptied, because the first check expects that nothing is
        // stored yet.
        ItemImageRenderer::setShared(tinted);
        Vault::app()->files()->cleanPreview();
    }

    // Samples the middle of the image, away from edges that scaling could blend.
    static uint8_t redAtCentre(const std::shared_ptr<platform::UIImage>& image) {
        auto pixels = image->cgImage();
        return pixels->pixelAt(pixels->width() / 2, pixels->height() / 2).red;
    }

    std::shared_ptr<TintedRenderer> tinted;
};

// Goes through the life of one preview: missing, created, replaced after the card changed, and
// kept when a later drawing fails.
TEST_F(TemplatePreviewTest, PreviewIsCreatedAnsweredAndRegeneratedAfterAChange) {
    auto templateIC = ItemsTest::templateIC(kWebLoginTemplate);
    ASSERT_TRUE(templateIC);
    EXPECT_FALSE(templateIC->configPreview()) << "nothing stored yet";

    templateIC->generateConfigPreview();
    auto first = templateIC->configPreview();
    ASSERT_TRUE(first);
    EXPECT_GT(redAtCentre(first), 150);
    // Stored at the card-grid thumbnail size, owner-only, and read back at the screen's scale.
    const auto expected = EncFileManagement::expectedSizeForDocType(FileTypeThumbnailCardSpringBoard);
    EXPECT_DOUBLE_EQ(first->size().width, expected.width);
    const fs::path file = *EncFileManagement::dirPreviewItem() / kWebLoginTemplate;
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask leaves the permission bits; 0600 means that the owner can read and write and no one
    // else has access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(previewIC::icon(*configItem(kWebLoginTemplate))->size().width, first->size().width);

    // The template's card changed: the preview follows.
    tinted->red = 20;
    templateIC->generateConfigPreview();
    EXPECT_LT(redAtCentre(templateIC->configPreview()), 60);

    // A drawing that fails keeps the last preview.
    tinted->failing = true;
    // A failed drawing returns false and leaves the stored file alone, so the dark preview from
    // the step before is still there.
    EXPECT_FALSE(previewIC::regeneratePreview(configItem(kWebLoginTemplate)));
    EXPECT_LT(redAtCentre(templateIC->configPreview()), 60);
}

TEST_F(TemplatePreviewTest, OnlyConfigurationItemsHaveAPreview) {
    auto item = committedItem();
    ASSERT_TRUE(item);
    // Read after the item is committed, so that drawings made while creating it are not counted.
    const int before = tinted->cards;
    item->generateConfigPreview();
    EXPECT_EQ(tinted->cards.load(), before) << "nothing drawn for an item of a user store";
    EXPECT_FALSE(item->configPreview());
}

TEST_F(TemplatePreviewTest, IdentifiersThatLeaveThePreviewFolderFallBackToNoPreview) {
    auto manager = Vault::app()->files();
    auto picture = SolidImageRenderer::solid(20, 20, 1, 2, 3);
    const fs::path folder = *EncFileManagement::dirPreviewItem();
    // A file beside the folder that a hostile identifier would name.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(folder.parent_path() / "victim",
                                                         *platform::UIImagePNGRepresentation(picture)));
    const std::vector<std::optional<std::string>> hostile = {"../victim", "/etc/passwd", "..",         ".",
                                                             "",          "a/b",         "..\\victim", std::nullopt};
    for (const auto& id : hostile) {
        const std::string label = id.value_or("(none)");
        EXPECT_FALSE(manager->getPreviewForItem(id)) << label;
        EXPECT_FALSE(manager->createPreviewForItem(id, picture)) << label;
    }
    // The name is acceptable here; it is the missing image that stops the write.
    EXPECT_FALSE(manager->createPreviewForItem(std::string("ok"), nullptr));
    EXPECT_EQ(platform::NSFileManager::contentsOfDirectoryAtPath(folder)->size(), 0u) << "nothing was written";

    // A template record whose identifier is hostile is drawn but never stored.
    auto record = configItem(kWebLoginTemplate);
    // The ID is changed on the record in memory without a save, and the rollback below undoes it,
    // so the template keeps its own ID.
    record->setITEM_ID(std::string("../victim"));
    EXPECT_FALSE(previewIC::regeneratePreview(record));
    EXPECT_FALSE(previewIC::icon(*record));
    config()->moc()->rollback();

    // A stored file that is no picture answers none.
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(folder / "broken", platform::toBytes("not a png")));
    EXPECT_FALSE(manager->getPreviewForItem(std::string("broken")));
}

}  // namespace
}  // namespace kestrin::test
