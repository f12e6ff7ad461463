// The printer command dialogue: sending ZQL commands through the CUPS
// backend, reading answers from the back channel, and the steps of a job.
#pragma once

#include <cstddef>

// Writes all of data to standard output, retrying partial writes and
// interrupted calls.  False on a real write failure.
bool writeOut(const char *data, size_t n);

// Makes the back channel (fd 3) non-blocking, so that reads keep their
// time-outs; libcups reads after its wait even when the wait timed out.
void prepareBackChannel();

int printf_msg(const char *message, int pause, double timeout);

void StartOfJob();
int LockPrinter();
int CheckLockPrinter();
int Status();
void CheckStatus();
int EndOfPlane();
void CheckEndofPlane();
int EndOfPage();
void CheckEndOfPage();
int CancelJobOK();
void EndOfJob();
int UnlockPrinter();
void CheckUnlockPrinter(int lockFailed, int copies);

// True from a "LockPrinter?" that locked the printer (or whose answer never
// came: the printer may have locked) until an "UnlockPrinter?" that the
// printer answered with "unlocked".  A cancelled job releases the printer
// while this holds.
bool printerMayBeLocked();

// Code of an answer: its first word, cut to 4 characters, as a decimal
// number (0 when it does not start with a digit).
unsigned answerCode(const char *answer);

// Helpers kept for the printer's command set; no step of a job uses them.
void EndOfCmd();
int CalNumLen(int n);
int EndOfCmdLast(int n);
int splitCmds(const char *text);
