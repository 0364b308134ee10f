#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrin::test {

// What a multi-device `kestrin --script` run printed, reduced to what does
// not depend on how the cloud's transfers fall: the engines' console lines
// ("Sync : …") and empty lines left out, dates and progress masked, and the
// screen printed right after each of `racyCommands` (commands that start
// transfers whose progress the script cannot know) replaced by one line;
// the next `wait` shows where they led.
std::string maskTranscript(const std::string& text, std::initializer_list<std::string_view> racyCommands);

// Dates ("<date>") and how far progress bars have come ("<progress>") masked.
std::string maskDatesAndProgress(const std::string& text);

// The same for a run whose vault is kept in Dropbox: the account's number,
// a new one for each run, is masked too.
std::string maskDropboxTranscript(const std::string& text, std::initializer_list<std::string_view> racyCommands);

}  // namespace kestrin::test
