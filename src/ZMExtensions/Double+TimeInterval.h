#pragma once

#include <cstdint>
#include <string>

// A time interval in seconds split into hours, minutes and seconds. Totals
// are floors (so -1 s is minute -1 and hour -1); components are what is left
// of a total once the next larger total is taken out. The divisions are in
// double precision, so intervals beyond about 2^46 s (two million years) split
// only as exactly as that allows. NaN reads as 0, and an interval beyond
// +-2^62 s is taken as that bound, so no result overflows.
namespace zm {

int64_t hours(double interval);          // floor(t / 60 / 60)
int64_t hourComponent(double interval);  // hours % 24, the sign following hours
int64_t minutes(double interval);        // floor(t / 60)
int64_t minuteComponent(double interval);  // minutes - 60 x hours
int64_t seconds(double interval);        // floor(t)
int64_t secondComponent(double interval);  // seconds - 60 x minutes

// "HH:MM:SS" of the three components, whole days dropped; a component of at
// most 9 gets one "0" in front (3725 s gives "01:02:05", -1 s gives "0-1:59:59").
std::string getFormattedInterval(double interval);

}  // namespace zm
