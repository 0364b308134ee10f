#pragma once

// The floors of a run that seals every value of many items anew (a move to
// a new data key, an upgrade of the key's form), run as one round beside
// each round of the run: the bare cipher over the same values, the items'
// information files replaced durably with bare system calls (and again
// keeping each previous content until the renames are made), and the same
// values given new contents of the same sizes in one bare sqlite3
// transaction (in a file of the values alone and in a copy of the store's
// own file, each with and without first reading the old values).
//
// The round's bound is the work the stored formats and the crash guarantee
// require: the store's own rows read and rewritten, and the files replaced
// keeping their previous contents (the cipher runs under their waits). The
// other sums are reported beside it as the medians of their per-round
// ratios: "x_floors" (files and bare rows), "x_cipher_files" (cipher and
// files), "x_full_floors" (kept files and the store's rows unread) and
// "x_read_floors" (files and bare rows read first).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchFloors.h"
#include "bench/BenchInformationFilesFloor.h"
#include "bench/BenchRowUpdateFloor.h"
#include "bench/BenchSealedValues.h"
#include "bench/BenchStoredRowUpdateFloor.h"
#include "items/ItemInterationController.h"

namespace kestrin::bench {

class BenchSealedRewriteFloors {
public:
    // One pass of the bare cipher over every value; false when one failed.
    using CipherPass = std::function<bool()>;

    BenchSealedRewriteFloors(const std::filesystem::path& root, const std::filesystem::path& storeFile,
                             const std::vector<std::shared_ptr<ItemInterationController>>& items, CipherPass cipher)
        : cipher_(std::move(cipher)),
          files_(root / "floor-files", items),
          keptFiles_(root / "floor-files-kept", items, true),
          rows_(root / "floor-rows", sealedValues(items)),
          storedRows_(storeFile, root / "floor-stored-rows", storedSealedRows(items)) {}

    bool ready() const { return files_.ready() && keptFiles_.ready(); }

    // One round of every floor: the seconds of the round's bound (the kept
    // files and the store's rows read first), or a negative number when a
    // floor failed.
    double round() {
        Round r;
        const auto start = std::chrono::steady_clock::now();
        const bool ciphered = cipher_();
        r.cipher = BenchFloors::since(start);
        r.files = files_.round();
        r.keptFiles = keptFiles_.round();
        r.rows = rows_.round(false);
        r.readRows = rows_.round(true);
        r.storedRows = storedRows_.round(false);
        r.readStoredRows = storedRows_.round(true);
        const bool ok = ciphered && r.files > 0 && r.keptFiles > 0 && r.rows > 0 && r.readRows > 0 &&
                        r.storedRows > 0 && r.readStoredRows > 0;
        rounds_.push_back(r);
        failed_ = failed_ || !ok;
        return ok ? r.keptFiles + r.readStoredRows : -1;
    }
    // Whether a round so far had a floor fail.
    bool failed() const { return failed_; }

    // The medians of each floor, and of the other sums' per-round ratios to
    // `measures` (the run's seconds, round by round).
    void report(benchmark::State& state, const std::vector<double>& measures) const {
        std::vector<double> cipher, files, kept, rows, readRows, stored, readStored;
        std::vector<double> xFloors, xCipherFiles, xFull, xRead;
        for (std::size_t i = 0; i < rounds_.size() && i < measures.size(); ++i) {
            const Round& r = rounds_[i];
            cipher.push_back(r.cipher);
            files.push_back(r.files);
            kept.push_back(r.keptFiles);
            rows.push_back(r.rows);
            readRows.push_back(r.readRows);
            stored.push_back(r.storedRows);
            readStored.push_back(r.readStoredRows);
            xFloors.push_back(measures[i] / (r.files + r.rows));
            xCipherFiles.push_back(measures[i] / (r.cipher + r.files));
            xFull.push_back(measures[i] / (r.keptFiles + r.storedRows));
            xRead.push_back(measures[i] / (r.files + r.readRows));
        }
        state.counters["cipher_ms"] = BenchFloors::medianMsOf(cipher);
        state.counters["files_ms"] = BenchFloors::medianMsOf(files);
        state.counters["files_kept_ms"] = BenchFloors::medianMsOf(kept);
        state.counters["database_ms"] = BenchFloors::medianMsOf(rows);
        state.counters["database_read_ms"] = BenchFloors::medianMsOf(readRows);
        state.counters["database_stored_ms"] = BenchFloors::medianMsOf(stored);
        state.counters["database_stored_read_ms"] = BenchFloors::medianMsOf(readStored);
        state.counters["x_floors"] = BenchFloors::medianOf(xFloors);
        state.counters["x_cipher_files"] = BenchFloors::medianOf(xCipherFiles);
        state.counters["x_full_floors"] = BenchFloors::medianOf(xFull);
        state.counters["x_read_floors"] = BenchFloors::medianOf(xRead);
        state.counters["files"] = static_cast<double>(files_.files());
        state.counters["values"] = static_cast<double>(rows_.rows());
    }

private:
    struct Round {
        double cipher = 0, files = 0, keptFiles = 0, rows = 0, readRows = 0, storedRows = 0, readStoredRows = 0;
    };
    CipherPass cipher_;
    BenchInformationFilesFloor files_;
    BenchInformationFilesFloor keptFiles_;
    BenchRowUpdateFloor rows_;
    BenchStoredRowUpdateFloor storedRows_;
    std::vector<Round> rounds_;
    bool failed_ = false;
};

}  // namespace kestrin::bench
