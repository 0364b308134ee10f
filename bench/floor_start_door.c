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
 * Nothing else: no log, no keychain, no screens. */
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
#include <unistd.h>

#include <jpeglib.h>

/* The C++ libraries are reached through their exported names, as in
 * floor_start_libraries.c. */
void* _Znwm(size_t size);
void _ZdlPv(void* pointer);
int _ZN6spdlog9get_levelEv(void);

static const char* const kVersion = "0.1.0";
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

static int readSettings(const char* device) {
    char path[4096];
    snprintf(path, sizeof path, "%s/Library/Preferences/com.tarsell.kestrin.plist", device);
    size_t size = 0;
    char* bytes = readFile(path, &size);
    if (!bytes) return -1;
    plist_t settings = NULL;
    plist_from_memory(bytes, (uint32_t)size, &settings);
    free(bytes);
    const int found = settings && plist_dict_get_item(settings, "isNotFirstLaunch") != NULL;
    plist_free(settings);
    return found ? 0 : -1;
}

static int layOutDoor(PangoFontMap* fonts) {
    PangoContext* context = pango_font_map_create_context(fonts);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 17px");
    pango_layout_set_font_description(layout, font);
    int width = 0;
    for (size_t i = 0; i < sizeof kDoorTexts / sizeof kDoorTexts[0]; ++i) {
        int textWidth = 0;
        pango_layout_set_text(layout, kDoorTexts[i], -1);
        pango_layout_get_pixel_size(layout, &textWidth, NULL);
        width += textWidth;
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(context);
    return width > 0 ? 0 : -1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: floor_start_door DEVICE\n", stderr);
        return 2;
    }
    const char* device = argv[1];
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
    if (recordRun(runs, own, sizeof own) < 0 || readSettings(device) != 0 || openStores(device) != 0 ||
        layOutDoor(fonts) != 0)
        return 1;
    if (unlink(own) != 0 || syncFolder(runs) != 0) return 1;
    return sum == 0 ? 1 : 0;
}
