#pragma once

#include "platform/foundation/Date.h"

// The clock of the dates these stores write into records and their file forms.
namespace kestrin::file_Representation {

// The current date in whole seconds since 1970 (the fraction cut toward
// zero), counted in 64 bits so that stamps keep growing past 2038. Two stamps
// taken within the same second are equal.
platform::Date timeStamp();

}  // namespace kestrin::file_Representation
