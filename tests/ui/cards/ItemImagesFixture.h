/*
 * Gives item tests the material they need to draw and export: a card renderer with a fixed answer,
 * pictures and documents built in memory, and items already committed to the test category.
 * ItemImagesTest extends the commit fixture, so its SetUp runs after the base one and its TearDown
 * undoes its own global state before the base one. The byte builders feed committedFileItem, which
 * writes them out as an incoming file and turns that file into an item. The committed... helpers
 * return null when a step fails, so a test has to check the pointer before using it.
 */
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

#include "items/ItemImageRenderer.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/graphics/UIImage.h"
#include "tests/items/ItemCommitFixture.h"

namespace kestrin::test {

// A renderer that answers one fixed card picture and counts its calls.
class FixedCardRenderer : public ItemImageRenderer {
public:
    explicit FixedCardRenderer(std::shared_ptr<platform::UIImage> card) : card_(std::move(card)) {}
    // The answer ignores both the item and the flag. Each call hands out the same shared picture,
    // so a test can compare pointers, and cardCalls shows whether the renderer was asked again.
    std::shared_ptr<platform::UIImage> generateCardFullSizeiOSProtected(ItemInterationController&, bool) override {
        ++cardCalls;
        return card_;
    }
    std::shared_ptr<platform::UIImage> generateCardTitleFullSize(ItemInterationController&) override { return card_; }
    std::shared_ptr<platform::UIImage> generateDocumentPreviewiOS(ItemInterationController&) override {
        return nullptr;
    }
    std::shared_ptr<platform::UIImage> generateProtectedDocumentPreview(ItemInterationController&) override {
        return nullptr;
    }
    int cardCalls = 0;

private:
    std::shared_ptr<platform::UIImage> card_;
};

// Item tests that draw and export: a 375-point phone at scale 2, incoming
// files made on demand (pictures, PDF documents), an export folder, and no
// renderer registered unless a test registers one.
class ItemImagesTest : public ItemCommitTest {
protected:
    void SetUp() override {
        ItemCommitTest::SetUp();
        platform::DeviceProfile::setCurrent(platform::DeviceProfile{});
        // The shared renderer is global and outlives a test, so it is cleared here and again in
        // TearDown. A test that registers one cannot then change the next test.
        ItemImageRenderer::setShared(nullptr);
        exportFolder = incoming / "export";
        std::filesystem::create_directories(exportFolder);
    }
    void TearDown() override {
        ItemImageRenderer::setShared(nullptr);
        ItemCommitTest::TearDown();
    }

    // A picture of one colour, `width` x `height` pixels at scale 1.
    static std::shared_ptr<platform::UIImage> solidImage(size_t width, size_t height, platform::UIColor colour) {
        auto context = platform::CGContext::createBitmap(width, height);
        context->setFillColor(colour);
        context->fillRect({{0, 0}, {static_cast<double>(width), static_cast<double>(height)}});
        return platform::UIImage::imageWithCGImage(context->makeImage(), 1.0);
    }
    static std::string pngBytes(size_t width, size_t height, platform::UIColor colour) {
        // Scale 1 makes points and pixels equal, so the encoded file is exactly width x height
        // pixels.
        auto png = platform::ImageEncoder::png(*solidImage(width, height, colour)->cgImage());
        return std::string(png->begin(), png->end());
    }
    static std::string jpegBytes(size_t width, size_t height, platform::UIColor colour) {
        auto jpeg = platform::ImageEncoder::jpeg(*solidImage(width, height, colour)->cgImage(), 0.9);
        return std::string(jpeg->begin(), jpeg->end());
    }
    // A PDF of `pages` pages of `width` x `height` points, each filled with a colour.
    static std::string pdfBytes(int pages, double width = 300, double height = 400) {
        std::string out;
        // cairo hands the PDF over in pieces, and each piece is appended to the string behind
        // closure. The lambda captures nothing because it must convert to a plain C function
        // pointer.
        auto write = [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        };
        cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write, &out, width, height);
        cairo_t* cr = cairo_create(surface);
        for (int page = 0; page < pages; ++page) {
            // Green rises by 0.1 a page, from 0.4 on the first to 0.6 on the third, so pages can
            // be told apart. From the seventh page on it is at cairo's limit of 1.0.
            cairo_set_source_rgb(cr, 0.2, 0.4 + 0.1 * page, 0.8);
            cairo_paint(cr);
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        // Finishing the surface pushes the remaining bytes, including the table and trailer,
        // through the write callback. The string is a complete PDF only after this, and it must
        // still be alive here.
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
        return out;
    }

    // A committed file item holding `content` under `name`.
    std::shared_ptr<ItemInterationController> committedFileItem(const std::string& name, const std::string& content) {
        auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile(name, content), name, categoryIC());
        if (!item || !item->commitChangesWithChangeNotification(false)) return nullptr;
        return item;
    }

    // A committed web login with the given values (empty ones left out).
    std::shared_ptr<ItemInterationController> committedLogin(const std::string& title, const std::string& user,
                                                             const std::string& password, const std::string& url,
                                                             const std::string& note) {
        auto item = newItem();
        if (!item) return nullptr;
        item->setTitle(title);
        // Only filled values reach the item, so a test can commit a login that lacks a user,
        // password, address or note by passing an empty string.
        if (!user.empty()) item->setValueForFieldName(user, "Username");
        if (!password.empty()) item->setValueForFieldName(password, "Password");
        if (!url.empty()) item->setValueForFieldName(url, "Url");
        if (!note.empty()) item->setValueForFieldName(note, "addNote");
        if (!item->commitChangesWithChangeNotification(false)) return nullptr;
        return item;
    }

    // A committed two-sided scan with front and back pictures.
    std::shared_ptr<ItemInterationController> committedTwoSidedScan(const std::shared_ptr<platform::UIImage>& front,
                                                                    const std::shared_ptr<platform::UIImage>& back) {
        auto item = ItemInterationController::createNewItemInterationControllerGenericIntoCatIC(categoryIC());
        if (!item) return nullptr;
        item->setTitle("Identity card");
        // The pictures are attached before the commit. If that is refused, the item is dropped
        // uncommitted and the caller gets null.
        if (!item->setImageNamedForFileTypeDocSecondImage("scanDoubleFace.jpg", front, back)) return nullptr;
        if (!item->commitChangesWithChangeNotification(false)) return nullptr;
        return item;
    }

    std::filesystem::path exportFolder;
};

}  // namespace kestrin::test
