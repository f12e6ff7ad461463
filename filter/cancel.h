// The cancellation of a job, run from a safe point after a SIGTERM
// (signals.h) or by the driver at the end of a job that the printer
// cancelled or that lost its printer.
#pragma once

// Cancels the job: removes the channel, asks the printer to cancel, writes
// the print log, runs the cancel program, cancels the job in CUPS and exits
// with status 0.  A second entry while the first runs only reports the
// printer ready and exits.
[[noreturn]] void cancel_job(int signum);

// Removes the job's hand-off channel (once).
void teardownChannel();
