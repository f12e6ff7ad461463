// Reporting the printer's answer codes: CUPS messages on stderr, the job's
// line in the duplex flag file (the code) and in the printer state file (a
// short status text).
#pragma once

int Response_status_lever(unsigned code);
void Response_status(unsigned code);
void writeStatus(unsigned code);
void ClearStatus();
