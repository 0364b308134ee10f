/* The floor of adding one item to a vault from a fresh process, in plain C
 * over the same libraries the app uses: the process starts, derives the
 * passcode key (PBKDF2-HMAC-SHA1, as many rounds as a PIN's), seals the
 * item's title and values (AES-256-CBC with PKCS#7 and a random IV in
 * front), inserts them into an SQLite store already holding the vault's
 * items (rollback journal, full sync), and writes the item's information
 * file atomically (written, synced, renamed, its folder synced).
 *
 * With "add-export", the same run then also rewrites the extension's shared
 * file as the app must after a change: every login's sealed title and
 * values read from the store and written as one XML property list (the
 * values in base64, a card path per login), replaced atomically and durably.
 * With "list-add-export", the run first looks every item's card up, as an
 * unlock does before the vault opens (floor_card_check.h), and shows the list
 * the vault opens on, as a person adding an item sees it before adding
 * (floor_list.h: every title opened and sorted, the first screen's values
 * opened), then adds the item and writes the shared file. Built as
 * floor_edit_item (with the drawing libraries, so that the other modes load
 * no more than they need), "edit-add-export" also does what the editor and the save show and keep
 * (floor_cards.h): after the list, the login the new item is prefilled with
 * (every login value opened and counted), and after the item, its cards
 * drawn and written. "shown-list-add" and "shown-edit-add" are the whole
 * run of a person adding an item in one process, as the app runs it: the
 * door shown on DEVICE first (floor_start_door.c), then, with the one key
 * derivation, the list (and for the second the editor's work) and the item
 * added, the shared file not written (it is due when the app goes to the
 * background or ends, not at an add). "shown-edit-add-export" is the whole
 * run of a person who then quits: the same, then the shared file written,
 * as the app writes it when it ends.
 *
 *   floor_add_item prepare FOLDER COUNT [cards]  makes the store of COUNT items (each with its card)
 *   floor_add_item add FOLDER                    adds one item (the measured run)
 *   floor_add_item add-export FOLDER             adds one item, then writes the shared file
 *   floor_add_item list-add-export FOLDER        looks the cards up, shows the list, adds one item,
 *                                                writes the shared file
 *   floor_edit_item edit-add-export FOLDER       the same, the login prefilled and the item's cards written
 *   floor_edit_item shown-list-add FOLDER DEVICE the door shown, the list shown, one item added
 *   floor_edit_item shown-edit-add FOLDER DEVICE the same, the login prefilled and the item's cards written
 *   floor_edit_item shown-edit-add-export FOLDER DEVICE  the same, then the shared file written (the quit)
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "floor_card_check.h"
#include "floor_list.h"
#ifdef KESTRIN_FLOOR_CARDS
#include "floor_cards.h"
#define KESTRIN_FLOOR_DOOR_NO_MAIN
#include "floor_start_door.c"
#endif
#include "floor_heap.h"

enum { kKeyRounds = 10000, kMaxSealed = 256 };

/* The rows have the shape the app stores a web login in: the item's
 * identifiers, device, category, kind, template, pictures, orders and dates
 * beside its sealed title, and six value rows (the user name, password and
 * address, an empty note, and the web form's two fields with their form
 * names), so that a pass over the store reads as many pages as the app's. */
static const char kSchema[] =
    "PRAGMA journal_mode=DELETE;"
    "CREATE TABLE IF NOT EXISTS item(id INTEGER PRIMARY KEY, item_id TEXT UNIQUE, item_id_at_creation TEXT,"
    " device TEXT, category TEXT, kind TEXT, type_name TEXT, template TEXT, icon TEXT, background TEXT,"
    " ord REAL, all_ord REAL, fav_ord REAL, created REAL, modified REAL, status INTEGER, name BLOB);"
    "CREATE TABLE IF NOT EXISTS field_value(id INTEGER PRIMARY KEY, item INTEGER, name TEXT, type TEXT,"
    " value BLOB, form_name TEXT, form_mapping TEXT);"
    "CREATE INDEX IF NOT EXISTS item_category ON item(category, ord);"
    "CREATE INDEX IF NOT EXISTS field_value_item ON field_value(item);";

static int fail(const char* what) {
    fprintf(stderr, "floor_add_item: %s failed\n", what);
    return 1;
}

/* Seals `text` into `out` (IV, then the cipher text); answers its length or -1. */
static int seal(EVP_CIPHER_CTX* ctx, const unsigned char* key, const char* text, unsigned char* out) {
    const int length = (int)strlen(text);
    int n = 0;
    int tail = 0;
    if (length + 32 > kMaxSealed || RAND_bytes(out, 16) != 1) return -1;
    if (EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), NULL, key, out) != 1) return -1;
    if (EVP_EncryptUpdate(ctx, out + 16, &n, (const unsigned char*)text, length) != 1) return -1;
    if (EVP_EncryptFinal_ex(ctx, out + 16 + n, &tail) != 1) return -1;
    return 16 + n + tail;
}

/* A value row of a web login: its name and type, whether it holds a value,
 * and its web form name and mapping. */
struct FloorField {
    const char* name;
    const char* type;
    int sealed;
    const char* formName;
    const char* formMapping;
};

static const struct FloorField kFields[] = {
    {"Username", "UserName", 1, NULL, "webform_username"},
    {"Password", "Password", 1, NULL, "webform_password"},
    {"Url", "URL", 1, NULL, NULL},
    {"addNote", "Long String", 0, NULL, NULL},
    {"webform_username", "text", 1, "username", NULL},
    {"webform_password", "password", 1, "password", NULL},
};

static int bindOptionalText(sqlite3_stmt* st, int index, const char* text) {
    return (text ? sqlite3_bind_text(st, index, text, -1, SQLITE_STATIC) : sqlite3_bind_null(st, index)) == SQLITE_OK;
}

/* Inserts item `number` with its sealed title and values. */
static int insertItem(sqlite3* db, EVP_CIPHER_CTX* ctx, const unsigned char* key, long number) {
    char id[64];
    char text[128];
    unsigned char sealed[kMaxSealed];
    sqlite3_stmt* item = NULL;
    sqlite3_stmt* field = NULL;
    int ok = sqlite3_prepare_v2(db,
                                "INSERT INTO item(item_id, item_id_at_creation, device, category, kind, type_name,"
                                " template, icon, background, ord, all_ord, fav_ord, created, modified, status, name)"
                                " VALUES(?1, ?1, '9025749A-671D-4484-B588-E21BA70F1360', ?2, 'Login', 'WebLogin',"
                                " '607829D8-6B70-45E2-9E25-6C4CFEC31114', 'TemplateIcon_WebLogin.png',"
                                " 'CardBackground_WT_WebLogin.jpg', ?3, ?3, ?3, 819261535.0, 819261536.0, 1, ?4)",
                                -1, &item, NULL) == SQLITE_OK &&
             sqlite3_prepare_v2(db,
                                "INSERT INTO field_value(item, name, type, value, form_name, form_mapping)"
                                " VALUES(?,?,?,?,?,?)",
                                -1, &field, NULL) == SQLITE_OK;
    floorItemId(id, sizeof id, number);
    snprintf(text, sizeof text, "Account %ld", number);
    int length = ok ? seal(ctx, key, text, sealed) : -1;
    ok = length > 0 && sqlite3_bind_text(item, 1, id, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_text(item, 2, "B83E905A-37B0-4AAA-BCBE-C02E7EBFF891", -1, SQLITE_STATIC) == SQLITE_OK &&
         sqlite3_bind_double(item, 3, (double)number) == SQLITE_OK &&
         sqlite3_bind_blob(item, 4, sealed, length, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(item) == SQLITE_DONE;
    const sqlite3_int64 row = sqlite3_last_insert_rowid(db);
    for (size_t f = 0; ok && f < sizeof kFields / sizeof kFields[0]; ++f) {
        length = 0;
        if (kFields[f].sealed) {
            snprintf(text, sizeof text, "%s of account %ld", kFields[f].name, number);
            length = seal(ctx, key, text, sealed);
        }
        ok = length >= 0 && sqlite3_bind_int64(field, 1, row) == SQLITE_OK &&
             sqlite3_bind_text(field, 2, kFields[f].name, -1, SQLITE_STATIC) == SQLITE_OK &&
             sqlite3_bind_text(field, 3, kFields[f].type, -1, SQLITE_STATIC) == SQLITE_OK &&
             (length > 0 ? sqlite3_bind_blob(field, 4, sealed, length, SQLITE_TRANSIENT)
                         : sqlite3_bind_null(field, 4)) == SQLITE_OK &&
             bindOptionalText(field, 5, kFields[f].formName) && bindOptionalText(field, 6, kFields[f].formMapping) &&
             sqlite3_step(field) == SQLITE_DONE && sqlite3_reset(field) == SQLITE_OK;
    }
    sqlite3_finalize(item);
    sqlite3_finalize(field);
    return ok;
}

static int syncPath(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int synced = fsync(fd) == 0;
    return close(fd) == 0 && synced;
}

/* The item's information file, replaced atomically and durably in its own folder. */
static int writeInformationFile(const char* folder, long number) {
    char itemFolder[4096];
    char temporary[4200];
    char target[4200];
    char content[1024];
    snprintf(itemFolder, sizeof itemFolder, "%s/items/%ld", folder, number);
    snprintf(temporary, sizeof temporary, "%s/info.plist.tmp", itemFolder);
    snprintf(target, sizeof target, "%s/info.plist", itemFolder);
    memset(content, 'x', sizeof content);
    if (mkdir(itemFolder, 0700) != 0) return 0;
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    const int written = write(fd, content, sizeof content) == (ssize_t)sizeof content && fsync(fd) == 0;
    if (close(fd) != 0 || !written) return 0;
    if (rename(temporary, target) != 0) return 0;
    snprintf(temporary, sizeof temporary, "%s/items", folder);
    return syncPath(itemFolder) && syncPath(temporary);
}

/* A growing buffer of the file's text; `failed` once memory ran out. */
typedef struct {
    char* bytes;
    size_t length;
    size_t capacity;
    int failed;
} Text;

static void append(Text* text, const char* bytes, size_t length) {
    if (text->failed) return;
    if (text->length + length > text->capacity) {
        size_t capacity = text->capacity ? text->capacity * 2 : 1 << 20;
        while (capacity < text->length + length) capacity *= 2;
        char* grown = realloc(text->bytes, capacity);
        if (!grown) {
            text->failed = 1;
            return;
        }
        text->bytes = grown;
        text->capacity = capacity;
    }
    memcpy(text->bytes + text->length, bytes, length);
    text->length += length;
}

static void appendString(Text* text, const char* string) { append(text, string, strlen(string)); }

/* <key>KEY</key><data>BASE64</data> */
static void appendData(Text* text, const char* key, const void* bytes, int length) {
    unsigned char encoded[kMaxSealed * 2];
    if (length < 0 || length > kMaxSealed) {
        text->failed = 1;
        return;
    }
    const int n = EVP_EncodeBlock(encoded, (const unsigned char*)bytes, length);
    appendString(text, "\t\t\t<key>");
    appendString(text, key);
    appendString(text, "</key>\n\t\t\t<data>");
    append(text, (const char*)encoded, (size_t)n);
    appendString(text, "</data>\n");
}

/* The shared file: every login's record, from one pass over the store. */
static int writeSharedFile(sqlite3* db, const char* folder) {
    static const char kHead[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "\t<key>items</key>\n\t<dict>\n";
    Text text = {NULL, 0, 0, 0};
    sqlite3_stmt* rows = NULL;
    char line[4600];
    sqlite3_int64 current = -1;
    appendString(&text, kHead);
    int ok = sqlite3_prepare_v2(db,
                                "SELECT item.id, item.item_id, item.name, field_value.name, field_value.value"
                                " FROM item JOIN field_value ON field_value.item = item.id"
                                " WHERE field_value.name IN ('Url', 'Username', 'Password') ORDER BY item.id",
                                -1, &rows, NULL) == SQLITE_OK;
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(rows)) == SQLITE_ROW) {
        const sqlite3_int64 row = sqlite3_column_int64(rows, 0);
        const char* field = (const char*)sqlite3_column_text(rows, 3);
        if (row != current) {
            const char* id = (const char*)sqlite3_column_text(rows, 1);
            if (current >= 0) appendString(&text, "\t\t</dict>\n");
            current = row;
            snprintf(line, sizeof line,
                     "\t\t<key>%s</key>\n\t\t<dict>\n\t\t\t<key>deviceID</key>\n\t\t\t<string>floor-device</string>\n"
                     "\t\t\t<key>thumbnailPath</key>\n\t\t\t<string>%s/cache/c_BENCH/i_%s/thumbnailListMode</string>\n",
                     id, folder, id);
            appendString(&text, line);
            appendData(&text, "title", sqlite3_column_blob(rows, 2), sqlite3_column_bytes(rows, 2));
        }
        appendData(&text, strcmp(field, "Username") == 0 ? "login" : strcmp(field, "Password") == 0 ? "password" : "url",
                   sqlite3_column_blob(rows, 4), sqlite3_column_bytes(rows, 4));
    }
    sqlite3_finalize(rows);
    ok = ok && step == SQLITE_DONE;
    if (current >= 0) appendString(&text, "\t\t</dict>\n");
    appendString(&text, "\t</dict>\n\t<key>keys</key>\n\t<dict>\n");
    /* The main key file's one sealed data key. */
    static const unsigned char kSealedKey[48] = {0};
    appendData(&text, "floor-device", kSealedKey, sizeof kSealedKey);
    appendString(&text, "\t</dict>\n</dict>\n</plist>\n");
    ok = ok && !text.failed;

    char temporary[4200];
    char target[4200];
    snprintf(temporary, sizeof temporary, "%s/data.tmp", folder);
    snprintf(target, sizeof target, "%s/data", folder);
    const int fd = ok ? open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
    if (fd >= 0) {
        ok = write(fd, text.bytes, text.length) == (ssize_t)text.length && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
    } else {
        ok = 0;
    }
    free(text.bytes);
    return ok && rename(temporary, target) == 0 && syncPath(folder);
}

/* The list the vault opens on, its first screen shown. */
static int showList(sqlite3* db, EVP_CIPHER_CTX* ctx, const unsigned char* key) {
    struct FloorList list = {NULL, 0};
    int ok = floorListRead(db, ctx, key, &list);
    struct Row** shown = ok ? floorListShown(&list) : NULL;
    ok = ok && shown && floorListShowScreen(db, ctx, key, shown, list.count);
    free(shown);
    floorListFree(&list);
    return ok;
}

int main(int argc, char** argv) {
    floorHeapPrepare();
    if (argc < 3 || (strcmp(argv[1], "prepare") == 0 && argc < 4)) {
        fputs("Usage: floor_add_item prepare FOLDER COUNT [cards] | add FOLDER | add-export FOLDER | list-add-export FOLDER\n", stderr);
        return 2;
    }
    const int preparing = strcmp(argv[1], "prepare") == 0;
    int editing = 0;
    int shownDoor = 0;
#ifdef KESTRIN_FLOOR_CARDS
    const int quitting = strcmp(argv[1], "shown-edit-add-export") == 0;
    shownDoor = strcmp(argv[1], "shown-list-add") == 0 || strcmp(argv[1], "shown-edit-add") == 0 || quitting;
    editing = strcmp(argv[1], "edit-add-export") == 0 || strcmp(argv[1], "shown-edit-add") == 0 || quitting;
    if (shownDoor && argc < 4) {
        fputs("Usage: floor_edit_item shown-list-add|shown-edit-add|shown-edit-add-export FOLDER DEVICE\n", stderr);
        return 2;
    }
    if (shownDoor && floorDoorStart(argv[3], 1) != 0) return fail("the door");
#endif
    const int listing = editing || shownDoor || strcmp(argv[1], "list-add-export") == 0;
    const size_t modeLength = strlen(argv[1]);
    const int exporting = modeLength > 7 && strcmp(argv[1] + modeLength - 7, "-export") == 0;
    if (!preparing && !editing && !shownDoor && strcmp(argv[1], "add") != 0 && strcmp(argv[1], "add-export") != 0 &&
        strcmp(argv[1], "list-add-export") != 0) {
        fprintf(stderr, "floor_add_item: unknown mode %s\n", argv[1]);
        return 2;
    }
    const char* folder = argv[2];
    char path[4096];
    unsigned char key[32];
    snprintf(path, sizeof path, "%s/items", folder);
    if (preparing && mkdir(path, 0700) != 0) return fail("the items folder");
    if (PKCS5_PBKDF2_HMAC_SHA1("2468", 4, (const unsigned char*)"floor-salt", 10, kKeyRounds, sizeof key, key) != 1)
        return fail("the key derivation");
    snprintf(path, sizeof path, "%s/floor.sqlite", folder);
    sqlite3* db = NULL;
    if (sqlite3_open(path, &db) != SQLITE_OK) return fail("opening the store");
    if (sqlite3_exec(db, kSchema, NULL, NULL, NULL) != SQLITE_OK) return fail("the schema");
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int ok = ctx != NULL;
    if (preparing) {
        const long count = atol(argv[3]);
        ok = ok && sqlite3_exec(db, "BEGIN", NULL, NULL, NULL) == SQLITE_OK;
        for (long i = 0; ok && i < count; ++i) ok = insertItem(db, ctx, key, i);
        ok = ok && sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) == SQLITE_OK && (argc < 5 || strcmp(argv[4], "cards") != 0 || floorCardsPrepare(db, folder));
    } else {
        int missing = 0;
        if (listing)
            ok = ok && floorCardsCheck(db, folder, &missing) && showList(db, ctx, key);
#ifdef KESTRIN_FLOOR_CARDS
        long used = 0;
        if (editing) ok = ok && floorMostUsedLogin(db, ctx, key, &used);
#endif
        sqlite3_stmt* next = NULL;
        long number = 0;
        ok = ok && sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM item", -1, &next, NULL) == SQLITE_OK &&
             sqlite3_step(next) == SQLITE_ROW;
        if (ok) number = (long)sqlite3_column_int64(next, 0);
        sqlite3_finalize(next);
        ok = ok && sqlite3_exec(db, "BEGIN", NULL, NULL, NULL) == SQLITE_OK && insertItem(db, ctx, key, number) &&
             sqlite3_exec(db, "COMMIT", NULL, NULL, NULL) == SQLITE_OK && writeInformationFile(folder, number);
#ifdef KESTRIN_FLOOR_CARDS
        if (editing) ok = ok && floorWriteCards(ctx, key, folder, number);
#endif
        if (exporting) ok = ok && writeSharedFile(db, folder);
    }
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof key);
    if (sqlite3_close(db) != SQLITE_OK) ok = 0;
    return ok ? 0 : fail(preparing ? "preparing the store" : "adding the item");
}
