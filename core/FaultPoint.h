#pragma once

// Crash tests stop the program between two steps of a change: when the
// environment variable VESK_FAULT_STEP names a step, the process is killed
// there at once, as a power cut would stop it. Unset, a step costs one
// comparison.
void faultPoint(const char *step);
