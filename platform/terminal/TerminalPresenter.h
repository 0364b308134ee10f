#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/ScreenRenderer.h"

namespace platform {

// The terminal front end: draws the key window's screen as text and runs the
// commands a person (or a script) gives:
//
//   tap TEXT | tap N       a button, bar button, tab, field, switch, segment,
//                          alert action or row by its visible text, or a row by
//                          number (a key titled N when no row has that number)
//   type TEXT              types into the field that has the focus
//   return                 the keyboard's return key
//   clear                  deletes the focused field's text, key by key
//   back                   the navigation bar's back button
//   swipe left|right|up|down [TEXT]   a swipe (left on a row shows its actions)
//   stroke X,Y X,Y ...     one finger through points of the window (a pattern);
//                          a last word "cancel" ends it cancelled instead of lifted
//   pinch X,Y FROM TO      two fingers about a point of the window, FROM points
//                          apart, spreading or closing to TO points apart
//   background | foreground
//   fingerprint match|mismatch|cancel   the next answer of the fingerprint reader
//   advertise NAME HEX RSSI   one Bluetooth advertisement heard around the
//                          device (name, manufacturer data in hex, signal in dBm)
//   network on|off         the device's network switch (its reachability)
//   advance SECONDS        moves the clock on (the virtual clock in scripts)
//   wait TEXT [SECONDS]    runs the main queue until TEXT shows on screen, at
//                          most SECONDS (30) of real time ("wait SECONDS" advances)
//   idle [SECONDS]         runs the main queue until no outside work (a network
//                          transfer) is in flight, at most SECONDS (10) of real time
//   animations clock|immediate   view animations end on the clock (after
//                          "advance"), their pictures showing them in flight;
//                          or at once (the default)
//   show                   draws the screen again
//   screenshot FILE        writes the key window as a PNG picture (owner-only file)
//   quit
//
// Main thread only: commands and drawing touch the views.
class TerminalPresenter {
public:
    TerminalPresenter(std::ostream& out, std::ostream& err);

    // The screen as it is now.
    Screen currentScreen() const;
    // Writes the current screen, framed.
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
    // One line typed at the terminal: runs it and draws the screen.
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
    std::optional<ScreenRenderer::RevealedActions> revealed_;
    bool keepRevealed_ = false;
};

}  // namespace platform
