#pragma once

// A PDF file as poppler reads it: whether it opened with the password given
// (null for none), its page count and its text, pages joined by a form feed.
#include <poppler.h>

#include <filesystem>
#include <string>

namespace kestrin::test {

struct PopplerText {
    bool opened = false;
    int pages = 0;
    std::string text;
};

inline PopplerText popplerText(const std::filesystem::path& file, const char* password) {
    PopplerText result;
    const std::string uri = "file://" + file.string();
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_file(uri.c_str(), password, &error);
    if (error) g_error_free(error);
    if (!document) return result;
    result.opened = true;
    result.pages = poppler_document_get_n_pages(document);
    for (int i = 0; i < result.pages; ++i) {
        PopplerPage* page = poppler_document_get_page(document, i);
        char* text = poppler_page_get_text(page);
        if (text) result.text += text;
        result.text += "\f";
        g_free(text);
        g_object_unref(page);
    }
    g_object_unref(document);
    return result;
}

}  // namespace kestrin::test
