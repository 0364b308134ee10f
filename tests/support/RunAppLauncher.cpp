/*
 * Writes a shell script that execs one program with a fixed first argument, and makes it
 * executable.
 */
#include "tests/support/RunAppLauncher.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "tests/support/ScriptRun.h"

namespace kestrin::test {

namespace fs = std::filesystem;

fs::path RunAppLauncher::write(const fs::path& work, const std::string& runApp, const std::string& build) {
    ::unsetenv("KESTRIN_BACKEND_URL");
    const fs::path launcher = work / "run-app-kestrin";
    // The temporary stream closes at the end of this statement, so the text is on file before
    // chmod; "$@" passes arguments on unsplit.
    std::ofstream(launcher, std::ios::binary) << "#!/bin/sh\nexec " << ScriptRun::shellQuoted(runApp) << " "
                                              << ScriptRun::shellQuoted(build) << " \"$@\"\n";
    if (::chmod(launcher.c_str(), 0700) != 0) {
        std::cerr << "the launcher " << launcher << " could not be written\n";
        return {};
    }
    return launcher;
}

}  // namespace kestrin::test
