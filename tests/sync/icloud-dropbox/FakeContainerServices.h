#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sync/icloud-dropbox/iCloudFileVersions.h"
#include "sync/icloud-dropbox/iCloudMetadataQuery.h"

namespace kestrin::test {

// Versions of container files kept in memory: the conflicts each file has,
// what was resolved and removed, and which downloads were asked for.
class FakeFileVersions : public iCloudFileVersions {
public:
    std::optional<std::vector<ConflictVersion>> unresolvedConflictVersionsOfItemAtURL(
        const std::filesystem::path& url) override {
        const auto found = conflicts.find(url);
        if (found == conflicts.end()) return noList ? std::nullopt : std::optional(std::vector<ConflictVersion>{});
        return found->second;
    }
    bool markResolved(const std::filesystem::path& url, const ConflictVersion& version) override {
        resolved.push_back(url / version.file.filename());
        return true;
    }
    bool removeOtherVersionsOfItemAtURL(const std::filesystem::path& url) override {
        removed.push_back(url);
        conflicts.erase(url);
        return true;
    }
    bool startDownloadingUbiquitousItemAtURL(const std::filesystem::path& url) override {
        downloads.push_back(url);
        return true;
    }

    std::map<std::filesystem::path, std::vector<ConflictVersion>> conflicts;
    bool noList = false;
    std::vector<std::filesystem::path> resolved;
    std::vector<std::filesystem::path> removed;
    std::vector<std::filesystem::path> downloads;
};

// A query whose results the test sets, and whose notifications it sends.
class FakeMetadataQuery : public iCloudMetadataQuery {
public:
    struct State {
        std::string pattern;
        bool running = false;
        bool updatesEnabled = true;
        int updatesDisabledDuringPass = 0;
        std::vector<iCloudMetadataItem> results;
        // The files that left the results in the update being delivered.
        std::vector<iCloudMetadataItem> removed;
        // Whether an update says what it changed: the results that are not
        // in `before` as they are now (the results of the notification
        // before it, which the test keeps); then an update whose removed
        // files the test does not name removes those that left the results.
        bool reportsChanges = true;
        std::vector<iCloudMetadataItem> before;
        std::function<void()> gathered;
        std::function<void()> updated;
    };
    explicit FakeMetadataQuery(State& state) : state_(state) {}

    void startQuery(const std::string& pathPattern, std::function<void()> didFinishGathering,
                    std::function<void()> didUpdate) override {
        state_.pattern = pathPattern;
        state_.running = true;
        state_.gathered = std::move(didFinishGathering);
        state_.updated = std::move(didUpdate);
    }
    void stopQuery() override {
        state_.running = false;
        state_.gathered = nullptr;
        state_.updated = nullptr;
    }
    void disableUpdates() override { state_.updatesEnabled = false; }
    void enableUpdates() override { state_.updatesEnabled = true; }
    std::vector<iCloudMetadataItem> results() const override {
        if (!state_.updatesEnabled) ++state_.updatesDisabledDuringPass;
        return state_.results;
    }
    std::vector<iCloudMetadataItem> updateRemovedItems() const override {
        if (!state_.reportsChanges || !state_.removed.empty()) return state_.removed;
        std::vector<iCloudMetadataItem> removed;
        for (const auto& item : state_.before)
            if (std::none_of(state_.results.begin(), state_.results.end(),
                             [&item](const auto& result) { return result.path == item.path; }))
                removed.push_back(item);
        return removed;
    }
    std::optional<std::vector<iCloudMetadataItem>> updateChangedItems() const override {
        if (!state_.reportsChanges) return std::nullopt;
        std::vector<iCloudMetadataItem> changed;
        for (const auto& item : state_.results)
            if (std::find(state_.before.begin(), state_.before.end(), item) == state_.before.end())
                changed.push_back(item);
        return changed;
    }

private:
    State& state_;
};

}  // namespace kestrin::test
