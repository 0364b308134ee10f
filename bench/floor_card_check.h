/* The look-up an unlock makes before the vault opens, in plain C: every
 * item's identifier read from a floor store, and each item's card looked up
 * in the store's cache (FOLDER/cache/i_<identifier>/thumnailSpringBoardMode,
 * where floor_cards.h writes a new item's card), the look-ups shared among
 * as many threads as the process may run on, one per 1024 items at most,
 * until a card is found missing. floorCardsPrepare gives every item of a
 * prepared store its card file. */
#ifndef KESTRIN_BENCH_FLOOR_CARD_CHECK_H
#define KESTRIN_BENCH_FLOOR_CARD_CHECK_H

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kFloorCardsPerThread = 1024, kFloorCardsMostThreads = 64, kFloorCardNameMax = 128 };

static const char kFloorCardFile[] = "thumnailSpringBoardMode";

/* The identifier of the floor's item `number`. */
static inline void floorItemId(char* out, size_t size, long number) {
    snprintf(out, size, "00000000-0000-4000-8000-%012ld", number);
}

/* The name of an item's card under the cache folder. */
static inline void floorCardName(char* out, size_t size, const char* itemId) {
    snprintf(out, size, "i_%s/%s", itemId, kFloorCardFile);
}

/* The card names of every item of `db`, one after another in `*names`
 * (kFloorCardNameMax bytes each); 0 on failure. */
static inline int floorCardNames(sqlite3* db, char** names, long* count) {
    sqlite3_stmt* rows = NULL;
    long capacity = 0;
    int step = SQLITE_DONE;
    *names = NULL;
    *count = 0;
    if (sqlite3_prepare_v2(db, "SELECT item_id FROM item", -1, &rows, NULL) != SQLITE_OK) return 0;
    while ((step = sqlite3_step(rows)) == SQLITE_ROW) {
        if (*count == capacity) {
            capacity = capacity ? capacity * 2 : 16384;
            char* grown = realloc(*names, (size_t)capacity * kFloorCardNameMax);
            if (!grown) break;
            *names = grown;
        }
        const unsigned char* id = sqlite3_column_text(rows, 0);
        floorCardName(*names + *count * kFloorCardNameMax, kFloorCardNameMax, id ? (const char*)id : "");
        ++*count;
    }
    sqlite3_finalize(rows);
    return step == SQLITE_DONE;
}

struct FloorCardShare {
    int folder;
    const char* names;
    long first;
    long last;
    int* missing;
};

static void* floorLookUpCards(void* argument) {
    const struct FloorCardShare* share = argument;
    struct stat status;
    for (long i = share->first; i < share->last && !__atomic_load_n(share->missing, __ATOMIC_RELAXED); ++i) {
        if (fstatat(share->folder, share->names + i * kFloorCardNameMax, &status, 0) != 0)
            __atomic_store_n(share->missing, 1, __ATOMIC_RELAXED);
    }
    return NULL;
}

/* Looks every item's card up; `*missing` tells whether one is missing. 0 on failure. */
static inline int floorCardsCheck(sqlite3* db, const char* folder, int* missing) {
    char path[4096];
    char* names = NULL;
    long count = 0;
    *missing = 0;
    if (!floorCardNames(db, &names, &count)) {
        free(names);
        return 0;
    }
    snprintf(path, sizeof path, "%s/cache", folder);
    const int cache = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (cache < 0) {
        free(names);
        *missing = count > 0;
        return 1;
    }
    cpu_set_t allowed;
    long processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    long threads = (count + kFloorCardsPerThread - 1) / kFloorCardsPerThread;
    if (threads > processors) threads = processors;
    if (threads > kFloorCardsMostThreads) threads = kFloorCardsMostThreads;
    if (threads < 1) threads = 1;
    const long each = (count + threads - 1) / threads;
    struct FloorCardShare shares[kFloorCardsMostThreads];
    pthread_t helpers[kFloorCardsMostThreads];
    int started[kFloorCardsMostThreads] = {0};
    for (long t = 0; t < threads; ++t) {
        const long first = t * each < count ? t * each : count;
        const long last = first + each < count ? first + each : count;
        shares[t] = (struct FloorCardShare){cache, names, first, last, missing};
        if (t > 0) started[t] = pthread_create(&helpers[t], NULL, floorLookUpCards, &shares[t]) == 0;
        if (t > 0 && !started[t]) floorLookUpCards(&shares[t]);
    }
    floorLookUpCards(&shares[0]);
    for (long t = 1; t < threads; ++t) {
        if (started[t]) pthread_join(helpers[t], NULL);
    }
    close(cache);
    free(names);
    return 1;
}

/* Gives every item of `db` a card file, empty (the check only looks cards
 * up); 0 on failure. */
static inline int floorCardsPrepare(sqlite3* db, const char* folder) {
    char path[4096];
    char* names = NULL;
    long count = 0;
    int ok = floorCardNames(db, &names, &count);
    snprintf(path, sizeof path, "%s/cache", folder);
    ok = ok && (mkdir(path, 0700) == 0 || access(path, F_OK) == 0);
    for (long i = 0; ok && i < count; ++i) {
        char card[4096 + kFloorCardNameMax];
        snprintf(card, sizeof card, "%s/cache/%s", folder, names + i * kFloorCardNameMax);
        char* slash = strrchr(card, '/');
        *slash = '\0';
        ok = mkdir(card, 0700) == 0 || access(card, F_OK) == 0;
        *slash = '/';
        const int fd = ok ? open(card, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
        ok = fd >= 0 && close(fd) == 0;
    }
    free(names);
    return ok;
}

#endif
