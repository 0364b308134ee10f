#pragma once

#include <memory>

#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/backup/BackupAuthenticationViewController.h"

namespace kestrin::test {

// The backup screens over a plain host screen in a key window, with the
// login screens and the backup prompt registered; driven through the presenter.
class BackupScreenTest : public LoginScreenTest {
protected:
    void SetUp() override {
        LoginScreenTest::SetUp();
        BackupAuthenticationViewController::registerStoryboard();
        host = std::make_shared<platform::UIViewController>();
        window = showInWindow(host);
        settle();
    }
    std::shared_ptr<platform::UIViewController> host;
};

}  // namespace kestrin::test
