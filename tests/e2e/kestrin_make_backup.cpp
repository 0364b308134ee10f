// Writes a user backup of the vault in the device folder (KESTRIN_HOME), as
// the backup export does, and copies the archive to OUT. The vault is the one
// kestrin_make_vault sets up: it is unlocked with its main passcode first and
// locked again at the end. The backup key is read from the environment
// variable named on the command line, so that it shows in no process list.
static const char* const kUsage =
    "Usage: kestrin_make_backup KEY_VARIABLE OUT\n"
    "  KEY_VARIABLE  the environment variable that holds the backup key\n"
    "  OUT           where the archive (.vqbx) is copied\n";

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "backup/ImportExportUtil.h"
#include "platform/dispatch/MainRunLoop.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"

namespace {

constexpr const char* kMainPasscode = "2468";
constexpr double kBackupSeconds = 600;

// Answers the archive's path, or none when the backup failed.
std::optional<std::filesystem::path> writeBackup(const std::string& key) {
    bool ended = false;
    bool written = false;
    std::optional<std::string> path;
    kestrin::ImportExportUtil::createCrossPlateformBackupWithUserPassword(
        key, {}, [] { return false; }, [](double) {},
        [&](bool success, std::optional<std::string> text) {
            written = success;
            path = std::move(text);
            ended = true;
        });
    platform::MainRunLoop::runUntil([&] { return ended; }, kBackupSeconds);
    if (!written || !path) return std::nullopt;
    return std::filesystem::path(*path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << kUsage;
        return 2;
    }
    const char* key = std::getenv(argv[1]);
    if (!key || !*key) {
        std::cerr << "kestrin_make_backup: the variable " << argv[1] << " holds no key\n";
        return 2;
    }
    const std::filesystem::path out = argv[2];
    platform::MainRunLoop::makeCurrentThreadMain();
    kestrin::ContextManagement::sharedInstance()->startAllDB();
    if (!kestrin::AuthenticationManagement::authenticateWithMainPassword(std::string(kMainPasscode))) {
        std::cerr << "kestrin_make_backup: the vault could not be unlocked\n";
        return 1;
    }
    int status = 0;
    const auto archive = writeBackup(key);
    std::error_code error;
    if (!archive) {
        std::cerr << "kestrin_make_backup: the backup could not be written\n";
        status = 1;
    } else if (!std::filesystem::copy_file(*archive, out, std::filesystem::copy_options::overwrite_existing, error)) {
        std::cerr << "kestrin_make_backup: the archive could not be copied to " << out << ": " << error.message() << "\n";
        status = 1;
    }
    kestrin::AuthenticationManagement::logOut();
    return status;
}
