#pragma once

// The database floor of a batch of new items in the store's own format: a
// copy of the store's file as the batch finds it (its tables and indexes,
// none of the batch's rows), opened with bare sqlite3 in the store's journal
// mode, and the rows the batch's saves wrote (BenchStoreChanges) written into
// it again in the same transactions, each sealed value sealed again on the
// way with the bare cipher as the store seals it (the same size as the
// stored one). The file is open and the statements
// prepared before the clock starts, as the store keeps them.
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchStoreChanges.h"

namespace kestrin::bench {

namespace detail {

// The store names its sealed columns "ENC_...", "enc_..." or "encX...".
inline bool isSealedColumn(const std::string& column) {
    if (column.rfind("ENC_", 0) == 0 || column.rfind("enc_", 0) == 0) return true;
    return column.size() > 3 && column.rfind("enc", 0) == 0 && std::isupper(static_cast<unsigned char>(column[3]));
}

// Seals `stored.size() - 16` bytes of `stored` into `out` as the store seals
// a value (AES-256-CBC with a zero IV and PKCS#7 padding, on a context whose
// key is set up once): `stored.size()` bytes. False when the stored value is
// not whole blocks.
inline bool sealLike(EVP_CIPHER_CTX* ctx, const std::string& stored, std::vector<unsigned char>& out) {
    static constexpr unsigned char kZeroIV[16] = {};
    if (stored.empty() || stored.size() % 16 != 0) return false;
    out.resize(stored.size());
    int n = 0, tail = 0;
    return EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, kZeroIV) == 1 &&
           EVP_EncryptUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(stored.data()),
                             static_cast<int>(stored.size() - 16)) == 1 &&
           EVP_EncryptFinal_ex(ctx, out.data() + n, &tail) == 1 && static_cast<std::size_t>(n + tail) == stored.size();
}

}  // namespace detail

struct StoredInsertFloor {
    bool ok = false;
    double seconds = 0;  // wall time of the writes
    std::size_t rows = 0;
    std::size_t sealedValues = 0;
};

inline StoredInsertFloor measureStoredInsertFloor(const std::filesystem::path& storeCopy,
                                                  const BenchStoreChanges& changes) {
    StoredInsertFloor out;
    sqlite3* db = nullptr;
    if (sqlite3_open(storeCopy.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    bool ok = true;
    std::vector<sqlite3_stmt*> statements;
    std::vector<std::vector<bool>> sealed;  // per statement, per parameter
    for (const auto& statement : changes.statements()) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, statement.sql.c_str(), -1, &st, nullptr) == SQLITE_OK && ok;
        statements.push_back(st);
        sealed.emplace_back();
        for (const auto& column : statement.columns) sealed.back().push_back(detail::isSealedColumn(column));
    }
    unsigned char key[32];
    ok = RAND_bytes(key, sizeof key) == 1 && ok;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<std::vector<unsigned char>> values;  // one per parameter: bound as they are

    const auto start = std::chrono::steady_clock::now();
    ok = ok && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, nullptr) == 1;
    for (const auto& transaction : changes.transactions()) {
        ok = ok && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (std::size_t w = 0; ok && w < transaction.size(); ++w) {
            const auto& write = transaction[w];
            sqlite3_stmt* st = statements[write.statement];
            if (values.size() < write.cells.size()) values.resize(write.cells.size());
            for (std::size_t c = 0; c < write.cells.size(); ++c) {
                const auto& cell = write.cells[c];
                const int index = static_cast<int>(c) + 1;
                if (cell.type == SQLITE_INTEGER) {
                    sqlite3_bind_int64(st, index, cell.integer);
                } else if (cell.type == SQLITE_FLOAT) {
                    sqlite3_bind_double(st, index, cell.real);
                } else if (cell.type == SQLITE_TEXT) {
                    sqlite3_bind_text(st, index, cell.bytes.data(), static_cast<int>(cell.bytes.size()),
                                      SQLITE_STATIC);
                } else if (cell.type == SQLITE_BLOB) {
                    auto& value = values[c];
                    if (sealed[write.statement][c] && detail::sealLike(ctx.get(), cell.bytes, value)) {
                        sqlite3_bind_blob(st, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
                        ++out.sealedValues;
                    } else {
                        sqlite3_bind_blob(st, index, cell.bytes.data(), static_cast<int>(cell.bytes.size()),
                                          SQLITE_STATIC);
                    }
                } else {
                    sqlite3_bind_null(st, index);
                }
            }
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
            ++out.rows;
        }
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (auto* st : statements) sqlite3_finalize(st);
    sqlite3_close(db);
    out.ok = ok;
    return out;
}

}  // namespace kestrin::bench
