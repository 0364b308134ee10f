/* The floor of opening a vault on its list and searching it from a fresh
 * process, in plain C over the same libraries the app uses: the process
 * starts, derives the passcode key (PBKDF2-HMAC-SHA1, as many rounds as a
 * PIN's), reads every item row of an SQLite store (the shape floor_add_item
 * prepares), opens each sealed title (AES-256-CBC with PKCS#7, the IV in
 * front), sorts the titles case-folded, opens the values the first screen of
 * rows shows (user name and web address), then keeps the titles holding the
 * search term, case-folded, and opens the values of the first screen of those.
 * With "values", the least the stored format asks of a search of the whole
 * text: once the list is shown, one search opens every item's title and
 * every field value, folds them and counts the term in them.
 * With "fields", the list searches again as each character of the term is
 * typed, and each of those searches opens every item's title and every field
 * value, folds them and counts the typed text in them (nothing is kept
 * between searches).
 * With "format STORE", the "values" run, then what the app's own store
 * format adds to it: every column of every item row of the app's store
 * STORE stepped (the list makes an object of each) and every field row the
 * search reads stepped. With a folder CARDS too, each item's card is also
 * looked up in it, as an unlock looks for the cards it must draw. Its own
 * narrow rows are read as well, so it is a little above the least work.
 *
 *   floor_list_search FOLDER TERM [values|fields]    the measured run on FOLDER/floor.sqlite
 *   floor_list_search FOLDER TERM format STORE [CARDS]
 */
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "floor_list.h"
#include "floor_heap.h"

enum { kKeyRounds = 10000 };

static int fail(const char* what) {
    fprintf(stderr, "floor_list_search: %s failed\n", what);
    return 1;
}

/* Non-overlapping occurrences of `term` in `text`. */
static long occurrences(const char* text, const char* term) {
    long count = 0;
    const size_t length = strlen(term);
    for (const char* at = strstr(text, term); length && at; at = strstr(at + length, term)) ++count;
    return count;
}

/* One search as the list makes it for `term`: every title and every field
 * value held opened, folded and counted, the items holding the term kept.
 * `counts` has room for the rows' ids (1 to `maxId`). Answers the items
 * found, or -1 on failure. */
static long searchEverything(sqlite3_stmt* scan, EVP_CIPHER_CTX* prepared, const struct Row* rows, long count,
                             const char* term, long* counts, sqlite3_int64 maxId) {
    memset(counts, 0, (size_t)(maxId + 1) * sizeof *counts);
    for (long i = 0; i < count; ++i) {
        char* title = openPrepared(prepared, rows[i].sealed, rows[i].sealedLength);
        if (!title) return -1;
        char* text = folded(title);
        if (text) counts[rows[i].id] += occurrences(text, term);
        OPENSSL_cleanse(title, strlen(title));
        free(title);
        if (!text) return -1;
        free(text);
    }
    while (sqlite3_step(scan) == SQLITE_ROW) {
        const sqlite3_int64 item = sqlite3_column_int64(scan, 0);
        if (sqlite3_column_type(scan, 1) == SQLITE_NULL) continue; /* a field left empty */
        char* value = openPrepared(prepared, sqlite3_column_blob(scan, 1), sqlite3_column_bytes(scan, 1));
        if (!value) return -1;
        char* text = folded(value);
        if (text && item >= 0 && item <= maxId) counts[item] += occurrences(text, term);
        OPENSSL_cleanse(value, strlen(value));
        free(value);
        if (!text) return -1;
        free(text);
    }
    if (sqlite3_reset(scan) != SQLITE_OK) return -1;
    long found = 0;
    for (long i = 0; i < count; ++i) found += counts[rows[i].id] > 0;
    return found;
}

/* Steps every row of `sql` on `db`, touching each column as a list's object
 * or a search reads it. Answers the rows, or -1 on failure. With `cards` (an
 * open folder), looks up "i_<first column>/thumnailSpringBoardMode" in it for
 * each row; `missing` counts the cards not found. */
static long stepEveryColumn(sqlite3* db, const char* sql, int cards, long* missing) {
    sqlite3_stmt* st = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &st, NULL) != SQLITE_OK) return -1;
    long rows = 0;
    size_t bytes = 0;
    char name[512];
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        const int columns = sqlite3_column_count(st);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: bytes += (size_t)sqlite3_column_int64(st, c) & 1; break;
            case SQLITE_FLOAT: bytes += sqlite3_column_double(st, c) > 0; break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                if (sqlite3_column_blob(st, c)) bytes += (size_t)sqlite3_column_bytes(st, c);
                break;
            default: break;
            }
        }
        const unsigned char* id = sqlite3_column_text(st, 0);
        struct stat card;
        if (cards >= 0 && id) {
            snprintf(name, sizeof name, "i_%s/thumnailSpringBoardMode", (const char*)id);
            if (fstatat(cards, name, &card, 0) != 0) ++*missing;
        }
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE && bytes > 0 ? rows : -1;
}

/* What the app's store format adds to a search of every value: every column
 * of its item rows and the field rows a search reads; with `cardFolder`, each
 * item's card looked up in it. */
static int readStoreFormat(const char* store, const char* cardFolder) {
    sqlite3* app = NULL;
    if (sqlite3_open_v2(store, &app, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        sqlite3_close(app);
        return 0;
    }
    const int cards = cardFolder ? open(cardFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    long missing = 0;
    const long items = stepEveryColumn(app, "SELECT ITEM_ID, * FROM ITEM", cards, &missing);
    const long fields = stepEveryColumn(
        app, "SELECT FIELD_NAME, ENC_STRING_CONTENT, ITEM FROM FIELD_VALUE WHERE ITEM IS NOT NULL ORDER BY Z_PK", -1,
        &missing);
    if (cards >= 0) close(cards);
    const int ok = sqlite3_close(app) == SQLITE_OK && (!cardFolder || cards >= 0) && items > 0 && fields > 0;
    if (ok) printf("app store: %ld items, %ld field rows, %ld cards missing\n", items, fields, missing);
    return ok;
}

int main(int argc, char** argv) {
    floorHeapPrepare();
    if (argc < 3) {
        fputs("Usage: floor_list_search FOLDER TERM [values|fields|format STORE [CARDS]]\n", stderr);
        return 2;
    }
    char path[4096];
    unsigned char key[32];
    if (PKCS5_PBKDF2_HMAC_SHA1("2468", 4, (const unsigned char*)"floor-salt", 10, kKeyRounds, sizeof key, key) != 1)
        return fail("the key derivation");
    snprintf(path, sizeof path, "%s/floor.sqlite", argv[1]);
    sqlite3* db = NULL;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) return fail("opening the store");
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    struct FloorList list = {NULL, 0};
    int ok = ctx != NULL && floorListRead(db, ctx, key, &list);
    struct Row* rows = list.rows;
    const long count = list.count;
    struct Row** shown = ok ? floorListShown(&list) : NULL;
    long matches = 0;
    ok = ok && shown && floorListShowScreen(db, ctx, key, shown, count);
    char* term = folded(argv[2]);
    for (long i = 0; ok && term && i < count; ++i)
        if (strstr(rows[i].folded, term)) shown[matches++] = &rows[i];
    ok = ok && term && floorListShowScreen(db, ctx, key, shown, matches);
    printf("%ld items, %ld found\n", count, matches);
    const int format = argc > 4 && strcmp(argv[3], "format") == 0;
    const int values = argc > 3 && (strcmp(argv[3], "values") == 0 || format);
    if (ok && argc > 3 && (values || strcmp(argv[3], "fields") == 0)) {
        sqlite3_stmt* scan = NULL;
        sqlite3_int64 maxId = 0;
        for (long i = 0; i < count; ++i)
            if (rows[i].id > maxId) maxId = rows[i].id;
        long* counts = malloc((size_t)(maxId + 1) * sizeof *counts);
        /* The key schedule is made once for every value. */
        ok = counts && EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), NULL, key, NULL) == 1 &&
             sqlite3_prepare_v2(db, "SELECT item, value FROM field_value ORDER BY id", -1, &scan, NULL) == SQLITE_OK;
        /* The search of the whole term, or the search as each character is typed. */
        for (size_t typed = values ? strlen(term) : 1; ok && typed <= strlen(term); ++typed) {
            char prefix[256];
            snprintf(prefix, sizeof prefix, "%.*s", (int)typed, term);
            const long found = searchEverything(scan, ctx, rows, count, prefix, counts, maxId);
            ok = found >= 0;
            if (ok) printf("\"%s\": %ld found\n", prefix, found);
        }
        sqlite3_finalize(scan);
        free(counts);
    }
    if (ok && format) ok = readStoreFormat(argv[4], argc > 5 ? argv[5] : NULL);
    floorListFree(&list);
    free(term);
    free(shown);
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof key);
    if (sqlite3_close(db) != SQLITE_OK) ok = 0;
    return ok ? 0 : fail("listing and searching");
}
