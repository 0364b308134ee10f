/*
 * Checks that ErrorManagement keeps a bounded record of reports and passes them to an optional
 * presenter. Record and presenter are shared state behind static functions, so the tests clear
 * what they install.
 */
#include "platform/foundation/Error.h"
#include "store/ErrorManagement.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

using ErrorManagementTest = StoreFilesTest;

TEST_F(ErrorManagementTest, ReportsAreRecordedInOrderWithTheirMessages) {
    const auto error = platform::Error::withDescription("NSPOSIXErrorDomain", 2, "No such file");
    // Context and error text are joined as "moveToURL : No such file". A missing message becomes
    // an empty string and still takes its place in the record.
    ErrorManagement::displayCriticalError(error, "moveToURL");
    ErrorManagement::displayCriticalErrorMessage(std::string("Something went wrong"));
    ErrorManagement::displayCriticalErrorMessage(std::nullopt);
    ErrorManagement::silentCriticalError(error, "attributeOfItemForKey");

    auto reports = ErrorManagement::recordedReports();
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].kind, ErrorManagement::Kind::CriticalError);
    EXPECT_EQ(reports[0].message, "moveToURL : No such file");
    EXPECT_EQ(reports[0].error->code, 2);
    EXPECT_EQ(reports[1].message, "Something went wrong");
    EXPECT_EQ(reports[2].message, "");
    EXPECT_EQ(reports[3].kind, ErrorManagement::Kind::SilentCriticalError);
    EXPECT_EQ(reports[3].context, "attributeOfItemForKey");
    ErrorManagement::clearRecordedReports();
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

TEST_F(ErrorManagementTest, APresenterSeesEveryReportAndMayReportAgain) {
    std::vector<std::string> shown;
    ErrorManagement::setPresenter([&](const ErrorManagement::Report& report) {
        shown.push_back(report.message);
        // The nested message is not "first", so the recursion ends after one level.
        if (report.message == "first") ErrorManagement::displayCriticalErrorMessage(std::string("from presenter"));
    });
    ErrorManagement::displayCriticalErrorMessage(std::string("first"));
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "from presenter"}));
    // The presenter refers to locals of this test, so it must be removed before they go out of
    // scope.
    ErrorManagement::setPresenter(nullptr);
    ErrorManagement::displayCriticalErrorMessage(std::string("unseen"));
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(ErrorManagementTest, OnlyTheMostRecentReportsAreKept) {
    // With ten reports over the limit, the oldest ten, "0" to "9", drop out and the record begins
    // with "10".
    for (size_t i = 0; i < ErrorManagement::kRecordedReportsLimit + 10; ++i)
        ErrorManagement::displayCriticalErrorMessage(std::to_string(i));
    auto reports = ErrorManagement::recordedReports();
    ASSERT_EQ(reports.size(), ErrorManagement::kRecordedReportsLimit);
    EXPECT_EQ(reports.front().message, "10");
}

}  // namespace
}  // namespace kestrin::test
