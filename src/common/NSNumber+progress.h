#pragma once

// The progress of a task made of several steps.
namespace progress {

// The overall progress of a task of `count` steps whose step-th step (counted
// from 1) has reached `fraction`: ((step - 1) + fraction) / count, computed in
// double precision and given in single precision. 0 when count is not positive.
float progressForStep(double fraction, long step, long count);

}  // namespace progress
