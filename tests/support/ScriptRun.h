#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kestrin::test {

// The app run on a script by a test driver, and what it printed compared with
// the expected text. Used by the end-to-end drivers that need more than one
// run or a set-up of their own.
class ScriptRun {
public:
    using TextChange = std::function<std::string(const std::string&)>;

    // A text as one word of a shell command line.
    static std::string shellQuoted(const std::string& text);
    // Runs a command line; answers its exit status (-1 when it did not end
    // normally) and appends what it printed to `output` when given.
    static int runCommandLine(const std::string& command, std::string* output);
    static std::string readText(const std::filesystem::path& path);
    // The text with every `from` replaced by `to` (a path put back to its placeholder).
    static std::string replaceAll(std::string text, const std::string& from, const std::string& to);

    // `kestrin --script SCRIPT` followed by `arguments` (already quoted).
    // `rewrite` changes what the app printed before anything else (a
    // temporary path put back to its placeholder); `normalise` is applied to
    // both texts before they are compared (masks, racy screens). A failure
    // says why on the error output; a mismatch also leaves the printed text as
    // <expected name>.actual in the working folder.
    static bool runAndCompare(const std::string& kestrin, const std::filesystem::path& script,
                              const std::filesystem::path& expected, const std::string& arguments,
                              const TextChange& rewrite, const TextChange& normalise);
};

}  // namespace kestrin::test
