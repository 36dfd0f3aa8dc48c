#pragma once

// Crash tests stop the program between two steps of a change: when the
// environment variable VESK_FAULT_STEP names a step, the process is killed
// there at once, as a power cut would stop it; "step#N" kills at the N-th
// time the step is passed (a copy in batches passes one step per batch).
// Unset, a step costs one comparison.
void faultPoint(const char *step);
