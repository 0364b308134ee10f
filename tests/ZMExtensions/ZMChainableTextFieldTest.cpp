/*
 * Checks how the return key travels along a chain of text fields: a press hands focus to the next
 * field, and a field without one reports to its delegate instead. Links do not keep fields alive,
 * so the tests cover a released neighbour and a circle as well as a plain chain. pressReturn
 * stands in for the keyboard, and Recorder notes which fields ended a chain.
 */
#include "ZMExtensions/ZMChainableTextField.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "ZMUITestCase.h"

namespace {

using zm::ZMChainableTextField;

struct Recorder : zm::ZMChainableTextFieldDelegate {
    void chainableTextFieldDidEndChain(ZMChainableTextField& field) override { ended.push_back(&field); }
    std::vector<ZMChainableTextField*> ended;
};

class ZMChainableTextFieldTest : public zm::test::ZMUITestCase {
protected:
    void SetUp() override {
        ZMUITestCase::SetUp();
        root_ = std::make_shared<platform::UIViewController>();
        window_ = showInWindow(root_);
        // Goes over the addresses of the members, so that the assignment fills a_, b_ and c_
        // themselves and not copies.
        for (auto* f : {&a_, &b_, &c_}) {
            *f = std::make_shared<ZMChainableTextField>(platform::CGRect{{0, 0}, {200, 30}});
            root_->view()->addSubview(*f);
        }
        delegate_ = std::make_shared<Recorder>();
    }

    // The return key in a field, as the keyboard sends it.
    static void pressReturn(const std::shared_ptr<ZMChainableTextField>& field) {
        field->sendActionsForControlEvents(platform::UIControlEventEditingDidEndOnExit);
    }

    std::shared_ptr<platform::UIViewController> root_;
    std::shared_ptr<platform::UIWindow> window_;
    std::shared_ptr<ZMChainableTextField> a_, b_, c_;
    std::shared_ptr<Recorder> delegate_;
};

TEST_F(ZMChainableTextFieldTest, ReturnMovesAlongTheChainAndTheLastFieldTellsTheDelegate) {
    EXPECT_EQ(platform::UIControlEventEditingDidEndOnExit, 0x80000u);
    a_->setNextField(b_);
    b_->setNextField(c_);
    for (auto& f : {a_, b_, c_}) f->setChainableDelegate(delegate_);
    a_->becomeFirstResponder();
    pressReturn(a_);
    EXPECT_TRUE(b_->isFirstResponder());
    pressReturn(b_);
    EXPECT_TRUE(c_->isFirstResponder());
    EXPECT_TRUE(delegate_->ended.empty());
    pressReturn(c_);
    EXPECT_EQ(delegate_->ended, std::vector<ZMChainableTextField*>{c_.get()});
}

TEST_F(ZMChainableTextFieldTest, AReleasedNextFieldMakesTheFieldTheLast) {
    a_->setChainableDelegate(delegate_);
    {
        // This local pointer is the sole owner, so the field dies at the closing brace and a_ is
        // left without a next field.
        auto gone = std::make_shared<ZMChainableTextField>();
        a_->setNextField(gone);
    }
    pressReturn(a_);
    EXPECT_EQ(delegate_->ended, std::vector<ZMChainableTextField*>{a_.get()});
}

TEST_F(ZMChainableTextFieldTest, LastFieldWithoutDelegateOnlyEndsEditing) {
    a_->becomeFirstResponder();
    // No delegate is set on a_, so the press has nobody to tell and must not throw.
    EXPECT_NO_THROW(pressReturn(a_));
    EXPECT_TRUE(delegate_->ended.empty());
}

TEST_F(ZMChainableTextFieldTest, ANextFieldWinsOverTheDelegateAndACircleNeverEnds) {
    a_->setNextField(b_);
    b_->setNextField(c_);
    c_->setNextField(a_);
    for (auto& f : {a_, b_, c_}) f->setChainableDelegate(delegate_);
    // The second round shows that the chain works again after focus has come back to a_.
    for (int round = 0; round < 2; ++round) {
        pressReturn(a_);
        EXPECT_TRUE(b_->isFirstResponder());
        pressReturn(b_);
        pressReturn(c_);
        EXPECT_TRUE(a_->isFirstResponder());
    }
    EXPECT_TRUE(delegate_->ended.empty());
}

TEST_F(ZMChainableTextFieldTest, FieldsInACircleStayCollectable) {
    std::weak_ptr<ZMChainableTextField> weakX, weakY;
    {
        auto x = std::make_shared<ZMChainableTextField>();
        auto y = std::make_shared<ZMChainableTextField>();
        x->setNextField(y);
        y->setNextField(x);
        weakX = x;
        weakY = y;
    }
    // With owning links x and y would keep each other alive, and neither weak pointer would have
    // expired here.
    EXPECT_TRUE(weakX.expired());
    EXPECT_TRUE(weakY.expired());
}

}  // namespace
