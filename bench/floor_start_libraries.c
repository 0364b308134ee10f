/* The floor of the libraries a start that opens nothing calls into: a C
 * program linked with each of them (and so with what they bring along),
 * calling one cheap function of each, and doing nothing else. The C++
 * libraries are reached through their exported names. */
#include <cairo.h>
#include <glib-object.h>
#include <glib.h>
#include <libexif/exif-tag.h>
#include <math.h>
#include <openssl/crypto.h>
#include <pango/pango.h>
#include <pango/pangocairo.h>
#include <plist/plist.h>
#include <sqlite3.h>
#include <stddef.h>
#include <stdio.h>

#include <jpeglib.h>

#include "floor_heap.h"

/* operator new and delete of the C++ runtime. */
void* _Znwm(size_t size);
void _ZdlPv(void* pointer);
/* The logging library's level, and a destructor of the formatting library. */
int _ZN6spdlog9get_levelEv(void);
void _ZN3fmt2v912format_errorD2Ev(void* self);
/* A helper of the compiler's runtime library. */
int __popcountdi2(long value);

int main(int argc, char** argv) {
    floorHeapPrepare();
    (void)argv;
    volatile double angle = argc;
    volatile unsigned long sum = 0;
    void* block = _Znwm(16);
    _ZdlPv(block);
    /* Only the address: the formatting library is reached, nothing destroyed. */
    void (*volatile formatError)(void*) = _ZN3fmt2v912format_errorD2Ev;
    sum += formatError != NULL;
    sum += (unsigned long)_ZN6spdlog9get_levelEv();
    sum += (unsigned long)__popcountdi2(argc);
    sum += (unsigned long)cos(angle);
    sum += (unsigned long)cairo_version();
    sum += (unsigned long)pango_version();
    sum += (unsigned long)pango_cairo_font_map_get_type();
    sum += (unsigned long)g_type_from_name("GObject");
    sum += glib_check_version(2, 0, 0) == NULL;
    sum += (unsigned long)sqlite3_libversion_number();
    sum += (unsigned long)OpenSSL_version_num();
    plist_t dictionary = plist_new_dict();
    plist_free(dictionary);
    struct jpeg_error_mgr errors;
    sum += jpeg_std_error(&errors) != NULL;
    sum += exif_tag_get_name(EXIF_TAG_MAKE) != NULL;
    return sum == 0 ? 1 : 0;
}
