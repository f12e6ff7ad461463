// Signals, the cancellation of a job and the print log.
//
// SIGTERM (the user cancelled the job on the computer) only records the
// signal.  The cancellation runs at the next safe point: before a command or
// a raster package is written, and inside every wait (pauses, semaphore
// waits, back-channel reads).  Nothing is ever left half written to the
// printer.
#pragma once

// SIGPIPE, SIGCONT and SIGHUP: a log line, the job goes on.
void installLogHandlers();
// SIGTERM: recorded for the next safe point.
void installTermHandler();

// Runs a pending cancellation (and does not return then).
void safePoint();
// A pause of the dialogue that is also a safe point.
void pauseMicros(long long micros);

// Cancels the job: removes the channel, asks the printer to cancel, writes
// the print log, runs the cancel program, cancels the job in CUPS and exits
// with status 0.  A second entry while the first runs only reports the
// printer ready and exits.
[[noreturn]] void cancel_job(int signum);

// Removes the job's hand-off channel (once).
void teardownChannel();

// The print-log entry of a job that ended normally.
void appendPrintLog();
