// Signals of the filter and the safe points at which a cancellation runs.
//
// SIGTERM (the user cancelled the job on the computer) only records the
// signal.  The cancellation runs at the next safe point: before a command or
// a raster package is written, and inside every wait (pauses, semaphore
// waits, back-channel reads).  Nothing is ever left half written to the
// printer.  What the cancellation does is cancel.h; this file only knows
// when it may run.
#pragma once

// SIGPIPE, SIGCONT and SIGHUP: a log line, the job goes on.
void installLogHandlers();

// SIGTERM: recorded; the next safe point runs `cancellation` with signal
// number 15 (it does not return).
void installTermHandler(void (*cancellation)(int signum));

// Runs a pending cancellation (and does not return then).
void safePoint();
// A pause of the dialogue that is also a safe point.
void pauseMicros(long long micros);

// Called by every entry into the cancellation.  From the second entry on
// (a SIGTERM while the first one runs) waits are no longer cut short and a
// pending SIGTERM no longer starts another entry: the second entry is
// already on its way out.
void cancellationEntered();
