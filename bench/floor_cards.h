/* What the C floor of adding an item does beyond the store when it stands
 * for the editor and the save a person goes through: the login the new item
 * is prefilled with (every login value of the store opened and counted, the
 * most used one kept), and the new item's cards (the card drawn with its
 * title and values, written as JPEG; the list's card, half the size, as PNG;
 * the card with its title band, as JPEG), each sealed (AES-256-CBC, the IV in
 * front) and written atomically and durably into the item's cache folder. */
#ifndef KESTRIN_BENCH_FLOOR_CARDS_H
#define KESTRIN_BENCH_FLOOR_CARDS_H

#include <fcntl.h>
#include <jpeglib.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pango/pangocairo.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "floor_card_check.h"
#include "floor_list.h"

/* The card's size in points; its bitmaps have kFloorCardScale pixels a point, the
 * scale of the screen the app draws its cards for. */
enum { kFloorCardWidth = 318, kFloorCardHeight = 200, kFloorCardBand = 40, kFloorCardQuality = 70, kFloorCardScale = 2 };

static inline int byText(const void* a, const void* b) {
    return strcmp(*(char* const*)a, *(char* const*)b);
}

/* Every login value of `db` opened and counted; the most used one's count in
 * `*used` (the login the editor prefills). 0 on failure. */
static inline int floorMostUsedLogin(sqlite3* db, EVP_CIPHER_CTX* ctx, const unsigned char* key, long* used) {
    sqlite3_stmt* values = NULL;
    char** logins = NULL;
    long count = 0;
    long capacity = 0;
    int step = SQLITE_DONE;
    int ok = sqlite3_prepare_v2(db, "SELECT value FROM field_value WHERE name = 'Username'", -1, &values, NULL) ==
                 SQLITE_OK &&
             EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), NULL, key, NULL) == 1;
    while (ok && (step = sqlite3_step(values)) == SQLITE_ROW) {
        if (count == capacity) {
            capacity = capacity ? capacity * 2 : 1024;
            char** grown = realloc(logins, (size_t)capacity * sizeof *grown);
            if (!grown) {
                ok = 0;
                break;
            }
            logins = grown;
        }
        logins[count] = openPrepared(ctx, sqlite3_column_blob(values, 0), sqlite3_column_bytes(values, 0));
        ok = logins[count] != NULL;
        if (ok) ++count;
    }
    sqlite3_finalize(values);
    ok = ok && step == SQLITE_DONE;
    if (ok && count) qsort(logins, (size_t)count, sizeof *logins, byText);
    long best = 0;
    for (long i = 0, run = 0; ok && i < count; ++i) {
        run = i > 0 && strcmp(logins[i], logins[i - 1]) == 0 ? run + 1 : 1;
        if (run > best) best = run;
    }
    for (long i = 0; i < count; ++i) {
        OPENSSL_cleanse(logins[i], strlen(logins[i]));
        free(logins[i]);
    }
    free(logins);
    *used = best;
    return ok;
}

/* A growing byte buffer; `failed` once memory ran out. */
struct FloorBytes {
    unsigned char* bytes;
    size_t length;
    size_t capacity;
    int failed;
};

static inline cairo_status_t floorBytesAppend(void* closure, const unsigned char* data, unsigned int length) {
    struct FloorBytes* out = closure;
    if (out->failed) return CAIRO_STATUS_WRITE_ERROR;
    if (out->length + length > out->capacity) {
        size_t capacity = out->capacity ? out->capacity * 2 : 16384;
        while (capacity < out->length + length) capacity *= 2;
        unsigned char* grown = realloc(out->bytes, capacity);
        if (!grown) {
            out->failed = 1;
            return CAIRO_STATUS_NO_MEMORY;
        }
        out->bytes = grown;
        out->capacity = capacity;
    }
    memcpy(out->bytes + out->length, data, length);
    out->length += length;
    return CAIRO_STATUS_SUCCESS;
}

/* `surface` (RGB24) as JPEG of the cards' quality into `out`; 0 on failure. */
static inline int floorJpeg(cairo_surface_t* surface, struct FloorBytes* out) {
    struct jpeg_compress_struct info;
    struct jpeg_error_mgr errors;
    unsigned char* bytes = NULL;
    unsigned long size = 0;
    cairo_surface_flush(surface);
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &bytes, &size);
    info.image_width = (JDIMENSION)cairo_image_surface_get_width(surface);
    info.image_height = (JDIMENSION)cairo_image_surface_get_height(surface);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kFloorCardQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = pixels + (size_t)info.next_scanline * (size_t)stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const int ok = floorBytesAppend(out, bytes, (unsigned int)size) == CAIRO_STATUS_SUCCESS;
    free(bytes);
    return ok;
}

/* Seals `clear` and writes it as `folder`/`name`: written, synced, renamed. */
static inline int floorWriteSealed(EVP_CIPHER_CTX* ctx, const unsigned char* key, const struct FloorBytes* clear,
                                   const char* folder, const char* name) {
    char temporary[4300];
    char target[4300];
    int n = 0;
    int tail = 0;
    unsigned char* sealed = malloc(clear->length + 32);
    int ok = sealed && !clear->failed && RAND_bytes(sealed, 16) == 1 &&
             EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), NULL, key, sealed) == 1 &&
             EVP_EncryptUpdate(ctx, sealed + 16, &n, clear->bytes, (int)clear->length) == 1 &&
             EVP_EncryptFinal_ex(ctx, sealed + 16 + n, &tail) == 1;
    snprintf(temporary, sizeof temporary, "%s/%s.tmp", folder, name);
    snprintf(target, sizeof target, "%s/%s", folder, name);
    const int fd = ok ? open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
    const size_t length = (size_t)(16 + n + tail);
    ok = fd >= 0 && write(fd, sealed, length) == (ssize_t)length && fsync(fd) == 0;
    if (fd >= 0 && close(fd) != 0) ok = 0;
    free(sealed);
    return ok && rename(temporary, target) == 0;
}

static inline void floorDrawText(cairo_t* cr, PangoLayout* layout, const char* font, const char* text, double x,
                                 double y) {
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout, text, -1);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

/* Draws the new item's cards and writes them into the cache folder of item
 * `number` (floor_card_check.h); 0 on failure. */
static inline int floorWriteCards(EVP_CIPHER_CTX* ctx, const unsigned char* key, const char* folder, long number) {
    static const char* const kLabels[] = {"Username", "Password", "Website"};
    static const char* const kValues[] = {"ann@example.com", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"
                                                             "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2",
                                          "https://www.example.com"};
    char cache[4096];
    char items[4096];
    char id[64];
    floorItemId(id, sizeof id, number);
    snprintf(cache, sizeof cache, "%s/cache", folder);
    snprintf(items, sizeof items, "%s/cache/i_%s", folder, id);
    if ((mkdir(cache, 0700) != 0 && access(cache, F_OK) != 0) || mkdir(items, 0700) != 0) return 0;

    cairo_surface_t* card = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kFloorCardWidth * kFloorCardScale,
                                                       kFloorCardHeight * kFloorCardScale);
    cairo_t* cr = cairo_create(card);
    cairo_scale(cr, kFloorCardScale, kFloorCardScale);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.95);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.16, 0.38, 0.62);
    cairo_rectangle(cr, 0, 0, kFloorCardWidth, 44);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    floorDrawText(cr, layout, "Sans Bold 17", "Regular Web Account", 14, 10);
    for (int i = 0; i < 3; ++i) {
        cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
        floorDrawText(cr, layout, "Sans 10", kLabels[i], 14, 54 + 48 * i);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        floorDrawText(cr, layout, "Sans 14", kValues[i], 14, 70 + 48 * i);
    }
    g_object_unref(layout);
    cairo_destroy(cr);

    struct FloorBytes bytes = {NULL, 0, 0, 0};
    int ok = cairo_surface_status(card) == CAIRO_STATUS_SUCCESS && floorJpeg(card, &bytes) &&
             floorWriteSealed(ctx, key, &bytes, items, "thumnailSpringBoardMode");

    /* The list's card: the card made half as large, in PNG. */
    cairo_surface_t* list = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kFloorCardWidth * kFloorCardScale / 2,
                                                       kFloorCardHeight * kFloorCardScale / 2);
    cr = cairo_create(list);
    cairo_scale(cr, 0.5, 0.5);
    cairo_set_source_surface(cr, card, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    bytes.length = 0;
    ok = ok && cairo_surface_write_to_png_stream(list, floorBytesAppend, &bytes) == CAIRO_STATUS_SUCCESS &&
         floorWriteSealed(ctx, key, &bytes, items, "thumnailListMode");
    cairo_surface_destroy(list);

    /* The card with its title band. */
    cairo_surface_t* titled = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kFloorCardWidth * kFloorCardScale,
                                                         kFloorCardHeight * kFloorCardScale);
    cr = cairo_create(titled);
    cairo_set_source_surface(cr, card, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, kFloorCardScale, kFloorCardScale);
    layout = pango_cairo_create_layout(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_rectangle(cr, 0, kFloorCardHeight - kFloorCardBand, kFloorCardWidth, kFloorCardBand);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    floorDrawText(cr, layout, "Sans Bold 15", "Regular Web Account", 14, kFloorCardHeight - kFloorCardBand + 9);
    g_object_unref(layout);
    cairo_destroy(cr);
    bytes.length = 0;
    ok = ok && floorJpeg(titled, &bytes) && floorWriteSealed(ctx, key, &bytes, items, "thumnailTitleSpringBoardMode");
    cairo_surface_destroy(titled);
    cairo_surface_destroy(card);
    free(bytes.bytes);

    const int fd = ok ? open(items, O_RDONLY | O_CLOEXEC) : -1;
    ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0 && close(fd) != 0) ok = 0;
    return ok;
}

#endif
