#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrin::test {

// One simulated device of a multi-device end-to-end run: its folder
// (KESTRIN_HOME), and its runs of `kestrin --script`, one at a time, in a
// process of their own. A step STEP runs E2E_FOLDER/<prefix>STEP.script with
// "@WORK@" replaced by the working folder, and compares what it printed
// (the working folder's path read back as "@WORK@", then `normalise` applied
// to both texts) with <prefix>STEP.expected. A mismatch leaves
// <prefix>STEP.actual in the current folder. Other placeholders of a
// script ("@NAME@") are filled with values learnt during the run (a link, a
// key) through setPlaceholder. Waits are woken by the run's
// end or by watched folders, never by a clock, and bounded.
class ScriptDevice {
public:
    using Normalise = std::function<std::string(const std::string&)>;

    // The longest one run may take, in real seconds.
    static constexpr double kRunSeconds = 600;

    // Empties the working folder (made absolute) and sets its "cloud"
    // folder as the shared cloud folder of this process and of the runs it
    // starts; answers the working folder.
    static std::filesystem::path prepareWorkFolder(const std::filesystem::path& work);

    ScriptDevice(std::string kestrin, std::filesystem::path work, std::filesystem::path e2e,
                 std::filesystem::path home, std::string prefix, Normalise normalise);
    ~ScriptDevice();
    ScriptDevice(const ScriptDevice&) = delete;
    ScriptDevice& operator=(const ScriptDevice&) = delete;

    const std::filesystem::path& home() const { return home_; }
    // The file the current or last run prints its screens to.
    const std::filesystem::path& printed() const { return printed_; }
    // "@NAME@" in the scripts of later steps reads `value`.
    void setPlaceholder(const std::string& name, const std::string& value) { placeholders_[name] = value; }

    // Starts the run of a step; false (said on the error output) when it could not start.
    bool start(const std::string& step);
    // Readable once the current run has ended.
    int endDescriptor() const { return endDescriptor_; }
    // Whether the run has ended (its status then kept).
    bool ended();
    // Waits for the run to end and compares what it printed.
    bool finish();
    bool run(const std::string& step) { return start(step) && finish(); }

    // Waits until `condition` holds, at most `seconds`, looking at it again
    // each time one of `descriptors` becomes readable (a run's end, the
    // events of a watched folder, which `drain` reads away).
    static bool waitUntil(const std::function<bool()>& condition, const std::vector<int>& descriptors,
                          double seconds, const std::function<void()>& drain = {});
    // Waits until `file` exists or the current run ends, at most `seconds`:
    // woken by what is made in the file's folder and by the run's end.
    bool waitForFileOrEnd(const std::filesystem::path& file, double seconds);

private:
    std::string kestrin_;
    std::filesystem::path work_;
    std::filesystem::path e2e_;
    std::filesystem::path home_;
    std::string prefix_;
    Normalise normalise_;
    std::map<std::string, std::string> placeholders_;
    std::string step_;
    std::filesystem::path script_;
    std::filesystem::path printed_;
    pid_t pid_ = -1;
    int endDescriptor_ = -1;
    std::optional<int> status_;
};

}  // namespace kestrin::test
