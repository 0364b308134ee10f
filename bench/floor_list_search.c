/* The floor of opening a vault on its list and searching it from a fresh
 * process, in plain C over the same libraries the app uses: the process
 * starts, derives the passcode key (PBKDF2-HMAC-SHA1, as many rounds as a
 * PIN's), reads every item row of an SQLite store (the shape floor_add_item
 * prepares), opens each sealed title (AES-256-CBC with PKCS#7, the IV in
 * front), sorts the titles case-folded, opens the values the first screen of
 * rows shows (user name and web address), then keeps the titles holding the
 * search term, case-folded, and opens the values of the first screen of those.
 *
 *   floor_list_search FOLDER TERM    the measured run on FOLDER/floor.sqlite
 */
#include <ctype.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kKeyRounds = 10000, kMaxSealed = 256, kScreenRows = 12 };

struct Row {
    sqlite3_int64 id;
    char* title;
    char* folded;
};

static int fail(const char* what) {
    fprintf(stderr, "floor_list_search: %s failed\n", what);
    return 1;
}

/* Opens `sealed` (IV, then the cipher text) into a new string; NULL on failure. */
static char* openSealed(EVP_CIPHER_CTX* ctx, const unsigned char* key, const unsigned char* sealed, int length) {
    int n = 0;
    int tail = 0;
    if (length < 32 || length > kMaxSealed) return NULL;
    char* text = malloc((size_t)length);
    if (!text) return NULL;
    if (EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), NULL, key, sealed) != 1 ||
        EVP_DecryptUpdate(ctx, (unsigned char*)text, &n, sealed + 16, length - 16) != 1 ||
        EVP_DecryptFinal_ex(ctx, (unsigned char*)text + n, &tail) != 1) {
        free(text);
        return NULL;
    }
    text[n + tail] = '\0';
    return text;
}

static char* folded(const char* text) {
    char* out = strdup(text);
    for (char* c = out; c && *c; ++c) *c = (char)tolower((unsigned char)*c);
    return out;
}

static int byFoldedTitle(const void* a, const void* b) {
    const struct Row* x = a;
    const struct Row* y = b;
    const int r = strcmp(x->folded, y->folded);
    return r ? r : strcmp(x->title, y->title);
}

/* Opens the values a list row shows for the first screen of `rows`. */
static int showScreen(sqlite3_stmt* values, EVP_CIPHER_CTX* ctx, const unsigned char* key, struct Row** rows,
                      long count) {
    for (long i = 0; i < count && i < kScreenRows; ++i) {
        if (sqlite3_bind_int64(values, 1, rows[i]->id) != SQLITE_OK) return 0;
        while (sqlite3_step(values) == SQLITE_ROW) {
            char* value = openSealed(ctx, key, sqlite3_column_blob(values, 0), sqlite3_column_bytes(values, 0));
            if (!value) return 0;
            free(value);
        }
        if (sqlite3_reset(values) != SQLITE_OK) return 0;
    }
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fputs("Usage: floor_list_search FOLDER TERM\n", stderr);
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
    sqlite3_stmt* items = NULL;
    sqlite3_stmt* values = NULL;
    int ok = ctx != NULL &&
             sqlite3_prepare_v2(db, "SELECT id, name FROM item WHERE status = 1", -1, &items, NULL) == SQLITE_OK &&
             sqlite3_prepare_v2(db, "SELECT value FROM field_value WHERE item = ? AND name IN ('Username', 'Url')", -1,
                                &values, NULL) == SQLITE_OK;
    struct Row* rows = NULL;
    long count = 0;
    long capacity = 0;
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(items)) == SQLITE_ROW) {
        if (count == capacity) {
            capacity = capacity ? capacity * 2 : 1024;
            struct Row* grown = realloc(rows, (size_t)capacity * sizeof *rows);
            if (!grown) break;
            rows = grown;
        }
        struct Row* row = &rows[count];
        row->id = sqlite3_column_int64(items, 0);
        row->title = openSealed(ctx, key, sqlite3_column_blob(items, 1), sqlite3_column_bytes(items, 1));
        row->folded = row->title ? folded(row->title) : NULL;
        ok = row->folded != NULL;
        if (ok) ++count;
        else if (row->title) free(row->title);
    }
    ok = ok && step == SQLITE_DONE;
    if (ok) qsort(rows, (size_t)count, sizeof *rows, byFoldedTitle);
    struct Row** shown = malloc(((size_t)count + 1) * sizeof *shown);
    long matches = 0;
    for (long i = 0; shown && i < count; ++i) shown[i] = &rows[i];
    ok = ok && shown && showScreen(values, ctx, key, shown, count);
    char* term = folded(argv[2]);
    for (long i = 0; ok && term && i < count; ++i)
        if (strstr(rows[i].folded, term)) shown[matches++] = &rows[i];
    ok = ok && term && showScreen(values, ctx, key, shown, matches);
    printf("%ld items, %ld found\n", count, matches);
    for (long i = 0; i < count; ++i) {
        OPENSSL_cleanse(rows[i].title, strlen(rows[i].title));
        free(rows[i].title);
        free(rows[i].folded);
    }
    free(term);
    free(shown);
    free(rows);
    sqlite3_finalize(items);
    sqlite3_finalize(values);
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof key);
    if (sqlite3_close(db) != SQLITE_OK) ok = 0;
    return ok ? 0 : fail("listing and searching");
}
