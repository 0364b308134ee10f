/* The list a vault opens on, shared by the C floors that show it: every item
 * row of a floor store read (the shape floor_add_item prepares), each sealed
 * title opened (AES-256-CBC with PKCS#7, the IV in front), the titles sorted
 * case-folded, and the values the first screen of rows shows (user name and
 * web address) opened. */
#ifndef KESTRIN_BENCH_FLOOR_LIST_H
#define KESTRIN_BENCH_FLOOR_LIST_H

#include <ctype.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <string.h>

enum { kFloorListMaxSealed = 256, kFloorListScreenRows = 12 };

struct Row {
    sqlite3_int64 id;
    char* title;
    char* folded;
    unsigned char sealed[kFloorListMaxSealed];
    int sealedLength;
};

/* The sorted rows of a floor store's list. */
struct FloorList {
    struct Row* rows;
    long count;
};

/* Opens `sealed` (IV, then the cipher text) into a new string with the key
 * `prepared` holds; NULL on failure. */
static inline char* openPrepared(EVP_CIPHER_CTX* prepared, const unsigned char* sealed, int length) {
    int n = 0;
    int tail = 0;
    if (length < 32 || length > kFloorListMaxSealed) return NULL;
    char* text = malloc((size_t)length);
    if (!text) return NULL;
    if (EVP_DecryptInit_ex(prepared, NULL, NULL, NULL, sealed) != 1 ||
        EVP_DecryptUpdate(prepared, (unsigned char*)text, &n, sealed + 16, length - 16) != 1 ||
        EVP_DecryptFinal_ex(prepared, (unsigned char*)text + n, &tail) != 1) {
        free(text);
        return NULL;
    }
    text[n + tail] = '\0';
    return text;
}

/* The same with `key`, prepared for this value alone. */
static inline char* openSealed(EVP_CIPHER_CTX* ctx, const unsigned char* key, const unsigned char* sealed, int length) {
    if (EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), NULL, key, NULL) != 1) return NULL;
    return openPrepared(ctx, sealed, length);
}

static inline char* folded(const char* text) {
    char* out = strdup(text);
    for (char* c = out; c && *c; ++c) *c = (char)tolower((unsigned char)*c);
    return out;
}

static inline int byFoldedTitle(const void* a, const void* b) {
    const struct Row* x = a;
    const struct Row* y = b;
    const int r = strcmp(x->folded, y->folded);
    return r ? r : strcmp(x->title, y->title);
}

/* Reads, opens and sorts every item row of `db` into `list`; 0 on failure
 * (what was read is still in `list`, for floorListFree). */
static inline int floorListRead(sqlite3* db, EVP_CIPHER_CTX* ctx, const unsigned char* key, struct FloorList* list) {
    sqlite3_stmt* items = NULL;
    long capacity = 0;
    int step = SQLITE_DONE;
    int ok = sqlite3_prepare_v2(db, "SELECT id, name FROM item WHERE status = 1", -1, &items, NULL) == SQLITE_OK;
    list->rows = NULL;
    list->count = 0;
    while (ok && (step = sqlite3_step(items)) == SQLITE_ROW) {
        if (list->count == capacity) {
            capacity = capacity ? capacity * 2 : 1024;
            struct Row* grown = realloc(list->rows, (size_t)capacity * sizeof *grown);
            if (!grown) break;
            list->rows = grown;
        }
        struct Row* row = &list->rows[list->count];
        row->id = sqlite3_column_int64(items, 0);
        row->sealedLength = sqlite3_column_bytes(items, 1);
        if (row->sealedLength > kFloorListMaxSealed) row->sealedLength = 0;
        if (row->sealedLength) memcpy(row->sealed, sqlite3_column_blob(items, 1), (size_t)row->sealedLength);
        row->title = openSealed(ctx, key, sqlite3_column_blob(items, 1), sqlite3_column_bytes(items, 1));
        row->folded = row->title ? folded(row->title) : NULL;
        ok = row->folded != NULL;
        if (ok) ++list->count;
        else if (row->title) free(row->title);
    }
    sqlite3_finalize(items);
    ok = ok && step == SQLITE_DONE;
    if (ok) qsort(list->rows, (size_t)list->count, sizeof *list->rows, byFoldedTitle);
    return ok;
}

/* Opens the values a list row shows for the first screen of `rows`. */
static inline int floorListShowScreen(sqlite3* db, EVP_CIPHER_CTX* ctx, const unsigned char* key, struct Row** rows,
                               long count) {
    sqlite3_stmt* values = NULL;
    int ok = sqlite3_prepare_v2(db, "SELECT value FROM field_value WHERE item = ? AND name IN ('Username', 'Url')", -1,
                                &values, NULL) == SQLITE_OK;
    for (long i = 0; ok && i < count && i < kFloorListScreenRows; ++i) {
        ok = sqlite3_bind_int64(values, 1, rows[i]->id) == SQLITE_OK;
        while (ok && sqlite3_step(values) == SQLITE_ROW) {
            char* value = openSealed(ctx, key, sqlite3_column_blob(values, 0), sqlite3_column_bytes(values, 0));
            ok = value != NULL;
            free(value);
        }
        ok = ok && sqlite3_reset(values) == SQLITE_OK;
    }
    sqlite3_finalize(values);
    return ok;
}

/* The list's rows in their order, for floorListShowScreen; NULL on failure. */
static inline struct Row** floorListShown(const struct FloorList* list) {
    struct Row** shown = malloc(((size_t)list->count + 1) * sizeof *shown);
    for (long i = 0; shown && i < list->count; ++i) shown[i] = &list->rows[i];
    return shown;
}

static inline void floorListFree(struct FloorList* list) {
    for (long i = 0; i < list->count; ++i) {
        OPENSSL_cleanse(list->rows[i].title, strlen(list->rows[i].title));
        free(list->rows[i].title);
        free(list->rows[i].folded);
    }
    free(list->rows);
    list->rows = NULL;
    list->count = 0;
}

#endif
