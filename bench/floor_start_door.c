/* The floor of a start that shows the door and ends, on an installed device
 * (its folder the first argument): a C program linked with the libraries
 * such a start calls into (as floor_start_libraries.c) that does, with their
 * bare interfaces, only the work such a start must do:
 *   - it looks at the run records an earlier run left behind, then records
 *     this run durably (a file of its own, synced, renamed in, the folder
 *     synced) before writing anything else, and at the end removes the record
 *     and syncs the folder again: a start after a crash must know it has to
 *     look for what the crash left behind;
 *   - it reads and parses the settings property list, which decides what the
 *     start shows (the door rather than a first launch, the passcode's kind);
 *   - it opens every store the start opens (the configuration store and each
 *     store of the user's vault): reads the schema, sets the journal mode and
 *     reads the highest key of each table, as opening an existing store must;
 *   - it lays out the door's texts with the same font stack (Pango on Cairo,
 *     the font configuration read on Pango's own thread while the rest goes on).
 * With "shown" after the folder, the fuller floor of such a start, which also
 * does what showing the door and starting the app's log require:
 *   - starts the file log as the app's log must start: the last launch's
 *     file rolled aside (one older file kept), a new owner-only file, and the
 *     lines a start writes there (the localisation loaded, the app active,
 *     the push token), each stamped with the local time;
 *   - publishes to the extension's shared settings, which must be read to be
 *     set (their values are unchanged here: nothing is written);
 *   - reads and decodes the door's blurred background from its disk cache
 *     with the same JPEG decoder, into pixels of the same layout;
 *   - lays out the navigation bars of the interface built behind the door
 *     (the selected tab's titles and buttons, in the same faces).
 * Nothing else: no keychain, no other screen. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <libexif/exif-tag.h>
#include <openssl/crypto.h>
#include <pango/pangocairo.h>
#include <plist/plist.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <jpeglib.h>

#include "floor_heap.h"

/* The C++ libraries are reached through their exported names, as in
 * floor_start_libraries.c. */
void* _Znwm(size_t size);
void _ZdlPv(void* pointer);
int _ZN6spdlog9get_levelEv(void);

static const char* const kVersion = "0.1.0";
static const char* const kGroup = "group.QJ7ZN4RT2X.com.tarsell.qx.kestrin.kestrinextension";
/* The door's background as its cache names it: the default picture (no
 * category opened yet) in the dark style. */
static const char* const kBackground = "Tarsell_BKN_Landscape_ItemsBg.jpg-dark";
/* What the app's log receives during such a start (a push token of the
 * same length as the device's). */
static const char* const kStartLines[] = {
    "Localization loaded for: US", "Did become active.",
    "Registered for Push notifications with token: "
    "a5a2abb0b9868f949d9ae3e8f1fec7ccd5d2db2029363f040d0a1318616e777c"};
/* The titles and buttons of the bars of the tab behind the door ("All
 * items": the category list and the items of the current category). */
static const char* const kBarTitles[] = {"Categories", "All items"};
static const char* const kBarButtons[] = {"Edit", "+", "Select", "Display"};
static const char* const kDoorTexts[] = {"Enter your passcode", "1", "2", "3", "4", "5", "6",
                                         "7", "8", "9", "0", "Kestrin"};

static int syncFolder(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int failed = fsync(fd);
    close(fd);
    return failed;
}

/* Reads the whole file into a new buffer; its size in `size`. */
static char* readFile(const char* path, size_t* size) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return NULL;
    struct stat info;
    char* bytes = NULL;
    if (fstat(fd, &info) == 0 && (bytes = malloc((size_t)info.st_size + 1)) != NULL) {
        *size = (size_t)read(fd, bytes, (size_t)info.st_size);
        bytes[*size] = 0;
    }
    close(fd);
    return bytes;
}

/* Looks at the records of earlier runs and the version of the last sweep,
 * then writes this run's record durably; answers its path (empty on failure). */
static int recordRun(const char* runs, char* own, size_t ownSize) {
    mkdir(runs, 0700);
    DIR* folder = opendir(runs);
    if (!folder) return -1;
    int unfinished = 0;
    for (struct dirent* entry; (entry = readdir(folder)) != NULL;) {
        const size_t length = strlen(entry->d_name);
        unfinished += length > 4 && strcmp(entry->d_name + length - 4, ".run") == 0;
    }
    closedir(folder);
    char path[4096];
    if (snprintf(path, sizeof path, "%s/version", runs) >= (int)sizeof path) return -1;
    size_t size = 0;
    char* version = readFile(path, &size);
    const int swept = version && strcmp(version, kVersion) == 0 && unfinished == 0;
    free(version);
    /* The record names the process by its pid and start time. */
    unsigned long long start = 0;
    char stat[1024] = {0};
    const int statFile = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (statFile >= 0) {
        if (read(statFile, stat, sizeof stat - 1) > 0) {
            /* Field 22; the command name (field 2) ends at the last ')'. */
            const char* field = strrchr(stat, ')');
            for (int i = 2; field && i < 22; ++i) field = strchr(field + 1, ' ');
            if (field) start = strtoull(field + 1, NULL, 10);
        }
        close(statFile);
    }
    char temporary[4096];
    if (snprintf(own, ownSize, "%s/kestrin-%ld-%llu.run", runs, (long)getpid(), start) >= (int)ownSize ||
        snprintf(temporary, sizeof temporary, "%s.tmp", own) >= (int)sizeof temporary)
        return -1;
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const int failed = write(fd, kVersion, strlen(kVersion)) != (ssize_t)strlen(kVersion) || fsync(fd) != 0;
    close(fd);
    if (failed || rename(temporary, own) != 0 || syncFolder(runs) != 0) return -1;
    return swept;
}

/* Opens an existing store as its first access must, and closes it. */
static int openStore(const char* path) {
    sqlite3* db = NULL;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    int failed = sqlite3_exec(db,
                              "SELECT count(*) FROM sqlite_master; PRAGMA journal_mode = DELETE; "
                              "PRAGMA foreign_keys = ON",
                              NULL, NULL, NULL) != SQLITE_OK;
    sqlite3_stmt* tables = NULL;
    failed = failed || sqlite3_prepare_v2(db,
                                          "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c "
                                          "WHERE m.type = 'table' AND c.name = 'Z_PK'",
                                          -1, &tables, NULL) != SQLITE_OK;
    while (!failed && sqlite3_step(tables) == SQLITE_ROW) {
        char sql[512];
        snprintf(sql, sizeof sql, "SELECT max(Z_PK) FROM \"%s\"", (const char*)sqlite3_column_text(tables, 0));
        sqlite3_stmt* highest = NULL;
        failed = sqlite3_prepare_v2(db, sql, -1, &highest, NULL) != SQLITE_OK || sqlite3_step(highest) != SQLITE_ROW;
        sqlite3_finalize(highest);
    }
    sqlite3_finalize(tables);
    sqlite3_close(db);
    return failed ? -1 : 0;
}

/* The configuration store, then each store of the vault's folder. */
static int openStores(const char* device) {
    char path[4096];
    snprintf(path, sizeof path, "%s/Library/Private Documents/ConfigData/KestrinHD.sqlite", device);
    if (openStore(path) != 0) return -1;
    char contexts[4096];
    snprintf(contexts, sizeof contexts, "%s/Library/Private Documents/UserContext", device);
    DIR* folder = opendir(contexts);
    if (!folder) return -1;
    int failed = 0;
    for (struct dirent* entry; !failed && (entry = readdir(folder)) != NULL;) {
        if (entry->d_name[0] == '.') continue;
        if (snprintf(path, sizeof path, "%s/%s/UserKestrin.sqlite", contexts, entry->d_name) >= (int)sizeof path) {
            failed = 1;
        } else if (access(path, F_OK) == 0) {
            failed = openStore(path) != 0;
        }
    }
    closedir(folder);
    return failed ? -1 : 0;
}

/* Reads and parses the property list at `path`; NULL when it cannot. */
static plist_t readPlist(const char* path) {
    size_t size = 0;
    char* bytes = readFile(path, &size);
    if (!bytes) return NULL;
    plist_t list = NULL;
    plist_from_memory(bytes, (uint32_t)size, &list);
    free(bytes);
    return list;
}

static int readSettings(const char* device) {
    char path[4096];
    snprintf(path, sizeof path, "%s/Library/Preferences/com.tarsell.kestrin.plist", device);
    plist_t settings = readPlist(path);
    const int found = settings && plist_dict_get_item(settings, "isNotFirstLaunch") != NULL;
    plist_free(settings);
    return found ? 0 : -1;
}

/* Rolls the last launch's log aside and writes this start's lines into a
 * new owner-only file, each as one write, as the log writes them. */
static int startLog(const char* device) {
    char logs[4096];
    char current[4096];
    char older[4096];
    snprintf(logs, sizeof logs, "%s/Library/Caches/Logs", device);
    if (snprintf(current, sizeof current, "%s/kestrin.log", logs) >= (int)sizeof current ||
        snprintf(older, sizeof older, "%s/kestrin.1.log", logs) >= (int)sizeof older)
        return -1;
    mkdir(logs, 0700);
    unlink(older);
    rename(current, older);
    const int fd = open(current, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    int failed = 0;
    for (size_t i = 0; !failed && i < sizeof kStartLines / sizeof kStartLines[0]; ++i) {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        struct tm local;
        localtime_r(&now.tv_sec, &local);
        char stamp[64];
        char line[512];
        strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
        const int length =
            snprintf(line, sizeof line, "%s:%03ld  %s\n", stamp, now.tv_nsec / 1000000L, kStartLines[i]);
        failed = length <= 0 || length >= (int)sizeof line || write(fd, line, (size_t)length) != length;
    }
    close(fd);
    return failed ? -1 : 0;
}

/* Reads and parses the extension's shared settings. */
static int readSharedSettings(const char* device) {
    char path[4096];
    snprintf(path, sizeof path, "%s/AppGroup/%s/Library/Preferences/%s.plist", device, kGroup, kGroup);
    plist_t settings = readPlist(path);
    const int parsed = settings && plist_get_node_type(settings) == PLIST_DICT;
    plist_free(settings);
    return parsed ? 0 : -1;
}

/* Decodes the door's blurred background into 32-bit pixels (blue, green,
 * red, alpha in memory, as the app's pictures hold them). */
static int decodeBackground(const char* device) {
    char path[4096];
    snprintf(path, sizeof path, "%s/AppGroup/%s/Library/Caches/blurCacheMgr/%s", device, kGroup, kBackground);
    size_t size = 0;
    unsigned char* bytes = (unsigned char*)readFile(path, &size);
    if (!bytes) return -1;
    struct jpeg_decompress_struct info;
    struct jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, (unsigned long)size);
    int failed = jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK;
    unsigned char* pixels = NULL;
    if (!failed) {
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        const size_t stride = (size_t)info.output_width * 4;
        pixels = malloc(stride * info.output_height);
        failed = pixels == NULL;
        while (!failed && info.output_scanline < info.output_height) {
            JSAMPROW row = pixels + stride * info.output_scanline;
            failed = jpeg_read_scanlines(&info, &row, 1) != 1;
        }
        if (!failed) jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    free(pixels);
    free(bytes);
    return failed ? -1 : 0;
}

/* Lays out `count` texts in the font `description`; answers their total width
 * in pixels. */
static int layOutTexts(PangoFontMap* fonts, const char* description, const char* const* texts, size_t count) {
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string(description);
    pango_layout_set_font_description(layout, font);
    int width = 0;
    for (size_t i = 0; i < count; ++i) {
        int textWidth = 0;
        pango_layout_set_text(layout, texts[i], -1);
        pango_layout_get_pixel_size(layout, &textWidth, NULL);
        width += textWidth;
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    return width;
}

static int layOutDoor(PangoFontMap* fonts) {
    return layOutTexts(fonts, "DejaVu Sans 17px", kDoorTexts, sizeof kDoorTexts / sizeof kDoorTexts[0]) > 0 ? 0 : -1;
}

/* The navigation bars of the tab shown behind the door: their titles in the
 * bold face, their buttons in the regular one. */
static int layOutBars(PangoFontMap* fonts) {
    const int titles = layOutTexts(fonts, "DejaVu Sans Bold 17px", kBarTitles, sizeof kBarTitles / sizeof kBarTitles[0]);
    const int buttons = layOutTexts(fonts, "DejaVu Sans 17px", kBarButtons, sizeof kBarButtons / sizeof kBarButtons[0]);
    return titles > 0 && buttons > 0 ? 0 : -1;
}

/* The start's work on DEVICE; with `shown`, also what the door shown puts up.
 * 0 when every step worked. */
static int floorDoorStart(const char* device, int shown) {
    /* The libraries the start calls into and that nothing below reaches. */
    volatile unsigned long sum = 0;
    void* block = _Znwm(16);
    _ZdlPv(block);
    sum += (unsigned long)_ZN6spdlog9get_levelEv();
    sum += (unsigned long)OpenSSL_version_num();
    struct jpeg_error_mgr errors;
    sum += jpeg_std_error(&errors) != NULL;
    sum += exif_tag_get_name(EXIF_TAG_MAKE) != NULL;
    /* Pango reads the font configuration on a thread of its own meanwhile. */
    PangoFontMap* fonts = pango_cairo_font_map_get_default();
    char runs[4096];
    snprintf(runs, sizeof runs, "%s/Library/Runs", device);
    char own[4096];
    if (recordRun(runs, own, sizeof own) < 0 || readSettings(device) != 0 ||
        (shown && (startLog(device) != 0 || readSharedSettings(device) != 0 || decodeBackground(device) != 0)) ||
        openStores(device) != 0 || layOutDoor(fonts) != 0 || (shown && layOutBars(fonts) != 0))
        return 1;
    if (unlink(own) != 0 || syncFolder(runs) != 0) return 1;
    return sum == 0 ? 1 : 0;
}

/* Built into another floor (floor_edit_item), the door's work is called from its main. */
#ifndef KESTRIN_FLOOR_DOOR_NO_MAIN
int main(int argc, char** argv) {
    floorHeapPrepare();
    if (argc < 2 || argc > 3 || (argc == 3 && strcmp(argv[2], "shown") != 0)) {
        fputs("usage: floor_start_door DEVICE [shown]\n", stderr);
        return 2;
    }
    return floorDoorStart(argv[1], argc == 3);
}
#endif
