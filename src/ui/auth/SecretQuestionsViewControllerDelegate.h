#pragma once

#include <string>

namespace kestrin {

// What the security-questions screen tells its host. The screen stores
// nothing and never dismisses itself: the host acts on each outcome.
class SecretQuestionsViewControllerDelegate {
public:
    virtual ~SecretQuestionsViewControllerDelegate() = default;
    // Answering (modes 0 and 1): the recovered password of the slot (the main
    // passcode, already checked against the key file, or the value the
    // category slot gives back).
    virtual void secretQuestionsDidSucceedToRetrievePassword(const std::string& password) = 0;
    // Defining (mode 2): the two questions and answers exactly as typed.
    virtual void secretQuestionsDidSetupWithQuestion1(const std::string& question1, const std::string& answer1,
                                                      const std::string& question2, const std::string& answer2) = 0;
    // The screen's cancel button.
    virtual void secretQuestionsDidCancel() = 0;
};

}  // namespace kestrin
