#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/ScreenRenderer.h"

namespace platform {

// The terminal front end: draws the key window's screen as text and runs the
// commands a person (or a script) gives, one a line; commandList() names them
// all, one line each ("help" prints it). A bare number taps that row.
//
// Main thread only: commands and drawing touch the views.
class UIApplication;

class TerminalPresenter {
public:
    TerminalPresenter(std::ostream& out, std::ostream& err);

    // Every command with what it does, one line each, indented by two spaces.
    static std::string commandList();

    // The screen as it is now.
    Screen currentScreen() const;
    // Writes the current screen, framed, after a line for each URL the app
    // asked the system to open (a web page for the browser) since the last one.
    void printScreen();
    // Runs one command and lets the main queue settle; false with a message
    // when the command is unknown or its target is not on screen. In a
    // script, a "screenshot FILE" command pictures the screen printed after
    // it: the file is written once that screen was printed.
    bool runCommand(const std::string& line, std::string* error);
    bool quitRequested() const { return quit_; }

    // Runs a script: the screen first, then each command echoed ("> tap Save")
    // and the screen after it. Blank lines and lines starting with '#' are
    // skipped. Before each screen the app settles: the main queue drained, the
    // timers due on the clock fired, no background work queued or running and
    // no network transfer in flight. Stops at the first failing command, or at
    // work still busy after the settling bound, with "FILE:LINE: message" on
    // the error stream. Answers the exit status (0, or 1 on a failure, 2 when
    // the file cannot be read or the screenshot folder cannot be made).
    int runScript(const std::string& path);
    // The longest runScript waits for the app to settle, in real seconds.
    void setSettleBound(double seconds) { settleSeconds_ = seconds; }
    static constexpr double kSettleSeconds = 30.0;
    // Makes runScript also write every screen it prints as a picture in the
    // folder (made when missing): "screen-001.png", "screen-002.png", ...
    void setScreenshotDirectory(std::string directory) { screenshotDirectory_ = std::move(directory); }
    // Writes the key window, drawn at the screen's scale, as a PNG file
    // readable by its owner only; false with a message when there is no
    // window or the file cannot be written.
    bool writeScreenshot(const std::string& path, std::string* error);
    // One line typed at the terminal: runs it and draws the screen once the
    // app has settled and its own short delays have run out.
    void handleInteractiveLine(const std::string& line);

private:
    std::optional<ScreenElement> find(const Screen& screen, const std::string& target) const;
    bool tap(const std::string& target, std::string* error);
    bool swipe(const std::string& arguments, std::string* error);
    bool stroke(const std::string& arguments, std::string* error);
    // "pinch X,Y FROM TO": two fingers about the point, FROM apart, then TO apart.
    bool pinch(const std::string& arguments, std::string* error);
    bool advertise(const std::string& arguments, std::string* error);
    // Runs the main loop until the text shows on screen, within a bound.
    bool waitForText(const std::string& argument, std::string* error);
    bool type(const std::string& text, std::string* error);
    void settle();
    // Settles, then lets the app's own short delays run out (at a terminal).
    void settleForPerson();
    // Runs the main queue until nothing is due, within the settling bound;
    // false with a message naming what is still busy.
    bool settleFully(std::string* error);

    std::ostream& out_;
    std::ostream& err_;
    bool printScreenAndPicture(std::string* error);

    bool quit_ = false;
    double settleSeconds_ = kSettleSeconds;
    std::string screenshotDirectory_;
    long screenshotCount_ = 0;
    // The file a "screenshot" command pictures the screen into, written once
    // that screen was printed, so the picture and the printed screen agree
    // and whoever waits for the file sees the screen already printed.
    std::string pendingScreenshot_;
    bool runningScript_ = false;
    void printOpenedURLs();
    // The application whose opened URLs were printed, and how many of them.
    const UIApplication* urlsOpener_ = nullptr;
    size_t urlsShown_ = 0;
    std::optional<ScreenRenderer::RevealedActions> revealed_;
    bool keepRevealed_ = false;
};

}  // namespace platform
