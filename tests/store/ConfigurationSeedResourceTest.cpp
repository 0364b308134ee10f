/*
 * Covers the generated configuration database as the app and the build see it. One group of tests
 * looks it up through the bundle, compares its templates with the seed files, and pins the search
 * order between the resource folder, the generated folder and the environment variable. The other
 * group runs the seed tool as a separate process on a private copy of the resources and checks its
 * exit status, its error text and the file it leaves. The bundle paths are static settings shared
 * by the process, so the first group resets them after each test.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "store/ConfigurationSeed.h"
#include "store/ITEM.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TestPaths.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

std::string readSeedText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ConfigurationSeedResourceTest : public StoreTest {
protected:
    // The two path settings would outlast the test and redirect later lookups. For the generated
    // folder, nullopt means no override, while an empty path means no folder at all, as a test
    // below shows.
    void TearDown() override {
        platform::NSBundle::setGeneratedResourcePath(std::nullopt);
        platform::NSBundle::setResourcePath({});
        StoreTest::TearDown();
    }

    // Collects the identifiers of the items marked 'P'. An item without an identifier enters as an
    // empty string and a failed fetch gives an empty set, so either shows up as a difference when
    // compared with the seed.
    std::set<std::string> templateIDs(platform::NSManagedObjectContext& context) {
        platform::NSFetchRequest request(ITEM::kEntityName);
        request.setPredicate(platform::NSPredicate::predicateWithFormat("IS_DEFAULT == 'P'"));
        std::set<std::string> ids;
        if (auto items = context.executeFetchRequest(request))
            for (auto& item : *items) ids.insert(std::dynamic_pointer_cast<ITEM>(item)->ITEM_ID().value_or(""));
        return ids;
    }
};

TEST_F(ConfigurationSeedResourceTest, TheBuiltDatabaseIsABundleResourceAndMatchesTheSeedFiles) {
    const auto& bundle = platform::NSBundle::mainBundle();
    auto path =
        bundle.pathForResource(ConfigurationSeed::kDatabaseResourceName, ConfigurationSeed::kDatabaseResourceType);
    ASSERT_TRUE(path) << "no KestrinHD.sqlite in " << bundle.resourcePath() << " or " << bundle.generatedResourcePath();
    // Proves that the file was found in the generated folder and not in the resource folder, which
    // is searched first.
    EXPECT_EQ(path->parent_path(), bundle.generatedResourcePath());

    const auto* version = bundle.objectForInfoDictionaryKey(ConfigurationSeed::kDBVersionInfoKey).string();
    ASSERT_TRUE(version);
    EXPECT_FALSE(version->empty());

    // The app works on a copy, never on the shipped file.
    fs::copy_file(*path, root() / "stores" / "KestrinHD.sqlite");
    auto context = openConfig();
    auto seed = ConfigurationSeed::load(bundle.resourcePath() / "seed");
    ASSERT_TRUE(seed);
    // Only identifiers are compared. A template added to or removed from the seed without
    // rebuilding the database makes the two sets differ.
    std::set<std::string> expected;
    for (const auto& t : seed->templates()) expected.insert(t.itemID);
    EXPECT_EQ(templateIDs(*context), expected) << "the generated database is older than the seed files";
}

TEST_F(ConfigurationSeedResourceTest, TheGeneratedFolderComesAfterTheResourceFolder) {
    auto resources = root() / "resources";
    auto generated = root() / "generated";
    fs::create_directories(resources);
    fs::create_directories(generated);
    // Must come before setResourcePath below: from then on resourcePath() gives the new folder,
    // which has no Info.plist of its own to copy from.
    fs::copy_file(platform::NSBundle::mainBundle().resourcePath() / "Info.plist", resources / "Info.plist");
    std::ofstream(generated / "KestrinHD.sqlite") << "generated";
    platform::NSBundle::setResourcePath(resources);

    platform::NSBundle::setGeneratedResourcePath(generated);
    EXPECT_EQ(platform::NSBundle::mainBundle().pathForResource("KestrinHD", "sqlite"), generated / "KestrinHD.sqlite");
    // The type has to match as well as the name; the folder holds only KestrinHD.sqlite.
    EXPECT_FALSE(platform::NSBundle::mainBundle().pathForResource("KestrinHD", "plist"));
    // Names never leave either folder.
    EXPECT_FALSE(platform::NSBundle::mainBundle().pathForResource("../generated/KestrinHD", "sqlite"));

    // Now both folders hold a file of this name, and the one in the resource folder wins.
    std::ofstream(resources / "KestrinHD.sqlite") << "shipped";
    EXPECT_EQ(platform::NSBundle::mainBundle().pathForResource("KestrinHD", "sqlite"), resources / "KestrinHD.sqlite");

    fs::remove(resources / "KestrinHD.sqlite");
    // The generated file still exists, but an empty path switches the generated folder off, so
    // nothing is found.
    platform::NSBundle::setGeneratedResourcePath(fs::path());
    EXPECT_FALSE(platform::NSBundle::mainBundle().pathForResource("KestrinHD", "sqlite"));
}

TEST_F(ConfigurationSeedResourceTest, TheEnvironmentNamesTheGeneratedFolder) {
    auto generated = root() / "from-env";
    fs::create_directories(generated);
    std::ofstream(generated / "KestrinHD.sqlite") << "x";
    const char* previous = std::getenv("KESTRIN_GENERATED_RESOURCES");
    // Copied because the pointer from getenv may no longer be valid after setenv changes the
    // variable. The pointer itself then serves only to tell "unset" from "set".
    std::string saved = previous ? previous : "";
    setenv("KESTRIN_GENERATED_RESOURCES", generated.c_str(), 1);
    // Gives up any explicit path, so that the lookup turns to the environment variable.
    platform::NSBundle::setGeneratedResourcePath(std::nullopt);
    auto found = platform::NSBundle::mainBundle().pathForResource("KestrinHD", "sqlite");
    // The variable is put back before the result is checked, and removed if it was not set at the
    // start.
    if (previous)
        setenv("KESTRIN_GENERATED_RESOURCES", saved.c_str(), 1);
    else
        unsetenv("KESTRIN_GENERATED_RESOURCES");
    EXPECT_EQ(found, generated / "KestrinHD.sqlite");
}

// The build runs the tool; a bad seed must fail the build with a message, not
// a crash, and must not leave a database that looks finished.
class ConfigurationSeedToolTest : public TestDevice {
protected:
    // Gives the tool its own resource folder with only the bundle information and the seed, so
    // tests can damage both. The folder "out" is not created here.
    void SetUp() override {
        TestDevice::SetUp();
        resources_ = root() / "resources";
        fs::create_directories(resources_);
        const auto shipped = platform::NSBundle::mainBundle().resourcePath();
        fs::copy_file(shipped / "Info.plist", resources_ / "Info.plist");
        fs::copy(shipped / "seed", resources_ / "seed", fs::copy_options::recursive);
        output_ = root() / "out" / "KestrinHD.sqlite";
    }

    // The defaults stand for a run that never exited normally; status has a meaning only when
    // exited is true.
    struct Run {
        bool exited = false;
        int status = -1;
        std::string errors;
    };

    // The arguments go into a shell command as they are, so callers must quote paths themselves.
    // The error file is overwritten on each run, so errors holds the text of that run only.
    Run runTool(const std::string& arguments) {
        const auto errFile = root() / "stderr.txt";
        std::string command =
            std::string("'") + kestrin::test::seedToolPath().string() + "' " + arguments + " > /dev/null 2> '" + errFile.string() + "'";
        int raw = std::system(command.c_str());
        Run run;
        // system() gives -1 when no process could be started and otherwise a wait status, not the
        // exit code. On Linux exit code 1 arrives as 256, and WEXITSTATUS turns it back into 1.
        run.exited = raw != -1 && WIFEXITED(raw);
        run.status = run.exited ? WEXITSTATUS(raw) : -1;
        run.errors = readSeedText(errFile);
        return run;
    }

    std::string standardArguments() const {
        return "--resources '" + resources_.string() + "' --output '" + output_.string() + "'";
    }

    fs::path resources_, output_;
};

TEST_F(ConfigurationSeedToolTest, BuildsTheDatabaseAndKeepsItWhenALaterSeedIsBroken) {
    auto good = runTool(standardArguments());
    ASSERT_TRUE(good.exited);
    ASSERT_EQ(good.status, 0) << good.errors;
    ASSERT_TRUE(fs::exists(output_));
    // Keeps the bytes of the good database, so the check at the end catches a changed file and not
    // just a missing one.
    const auto built = readSeedText(output_);

    // Adds one closing brace after the complete document, which makes it malformed. The stream
    // closes at the end of the statement, before the tool starts.
    std::ofstream(resources_ / "seed" / "templates.json", std::ios::app) << "}";
    auto bad = runTool(standardArguments());
    ASSERT_TRUE(bad.exited) << "the tool crashed";
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.errors.find("kestrin_seed: error: "), std::string::npos) << bad.errors;
    EXPECT_NE(bad.errors.find("templates.json"), std::string::npos) << bad.errors;
    EXPECT_EQ(readSeedText(output_), built) << "a failed build replaced the database";
}

TEST_F(ConfigurationSeedToolTest, RefusesBundleInformationWithoutTheDatabaseVersion) {
    auto info = platform::PropertyList::readFile(resources_ / "Info.plist");
    ASSERT_TRUE(info);
    info->erase(ConfigurationSeed::kDBVersionInfoKey);
    ASSERT_TRUE(
        platform::PropertyList::writeFile(*info, resources_ / "Info.plist", platform::PropertyList::Format::XML));

    auto run = runTool(standardArguments());
    ASSERT_TRUE(run.exited);
    // Status 1 stands for a failed build; wrong arguments give 2, as the next test checks.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("ZM_DBVersion"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(output_));
}

TEST_F(ConfigurationSeedToolTest, IncompleteArgumentsAreAUsageError) {
    // In order: no arguments, no output path, an option without its value, and an unknown option.
    const std::vector<std::string> cases = {"", "--resources '" + resources_.string() + "'", "--output",
                                            "--frobnicate"};
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments);
        auto run = runTool(arguments);
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find("Usage: kestrin_seed"), std::string::npos) << run.errors;
    }
    EXPECT_FALSE(fs::exists(output_));
}

}  // namespace
}  // namespace kestrin::test
