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
 *
 *   floor_list_search FOLDER TERM [values|fields]    the measured run on FOLDER/floor.sqlite
 */
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

int main(int argc, char** argv) {
    floorHeapPrepare();
    if (argc < 3) {
        fputs("Usage: floor_list_search FOLDER TERM [values|fields]\n", stderr);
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
    const int values = argc > 3 && strcmp(argv[3], "values") == 0;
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
    floorListFree(&list);
    free(term);
    free(shown);
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof key);
    if (sqlite3_close(db) != SQLITE_OK) ok = 0;
    return ok ? 0 : fail("listing and searching");
}
