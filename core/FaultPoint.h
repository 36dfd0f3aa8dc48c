#pragma once

class QByteArray;

// Crash tests stop the program between two steps of a change: when the
// environment variable VESK_FAULT_STEP names a step, the process is killed
// there at once, as a power cut would stop it; "step#N" kills at the N-th
// time the step is passed (a copy in batches passes one step per batch).
// Unset, a step costs one comparison.
void faultPoint(const char *step);

// A step where the code does the fault itself when it is named (a writer
// that leaves out or damages what it writes, for what checks it to find):
// true at the N-th pass of the step named, once.
bool faultWanted(const char *step);

// Names the step anew, as VESK_FAULT_STEP would ("step#N"; empty: none):
// for tests that fault a step inside their own process.
void setFaultStep(const QByteArray &step);
