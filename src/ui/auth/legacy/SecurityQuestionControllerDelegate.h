#pragma once

#include <cstdint>
#include <string>

namespace kestrin {

class SecurityQuestionController;

// Receives what the security-question entry collected. Main thread.
class SecurityQuestionControllerDelegate {
public:
    virtual ~SecurityQuestionControllerDelegate() = default;
    // Defining mode: a question and its answer, both non-empty, exactly as typed.
    virtual void securityQuestionIsCreated(SecurityQuestionController& controller, const std::string& question,
                                           const std::string& answer, int64_t questionNumber) = 0;
    // Answering mode: the typed answer, possibly empty.
    virtual void securityQuestion(SecurityQuestionController& controller, const std::string& answer) = 0;
};

}  // namespace kestrin
