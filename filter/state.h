// Process-wide state of the filter: one job, one process.
#pragma once

#include "channel.h"

#include <cups/ppd.h>

#include <string>

constexpr size_t PATH_LEN = 256;
constexpr size_t PAGEFILE_LEN = 100;

// Job identity and paths.
extern char PrinterName[PATH_LEN];
extern char JobIdChar[16];
extern long JobId;
extern char Copies[32];
extern char Pagescount[32];
extern std::string binfilePth;
extern std::string tmpfilePth;
extern char PrinterStateFilePth[PATH_LEN];
extern char DuplexFlagInfoFilePth[PATH_LEN];
extern char PrintLogFile[PATH_LEN];
extern char fnwaitin[PATH_LEN];
extern char fnin[PATH_LEN];
extern char fRednin[PATH_LEN];

// Device and options.
extern int device_type;          // 1 USB, 2 network, 0 neither
extern int resolutionChoice;     // 0 600x600, 1 1200x1200, 2 1200x600, 3 300x300, 4 200x200
extern int isColor;              // 1 colour, 2 "Green", 0 black and white
extern int waterMark;
extern int isDuplex;             // 1 short edge (tumble), 2 long edge, 0 one-sided
extern int isMediaType;
extern int isInputSlot;
extern char media_type[64];
extern char InputSlot[64];
extern char cupsDarkness[64];
extern char ColorMode[64];
extern char WatermarkOptions[64];
extern char Duplex[64];
extern char resolution[64];
extern char size[64];            // page size name
extern int CopiesNumber;         // copies as a number, for the unlock pause

// Job progress.
extern int Flag_Lock;
extern int Flag_Unlock;
extern int Flag_CancelJob;
extern int Flag_ResendJob;
extern int Flag_OOM;
extern int Flag_communication;
extern int printPage;
extern int pageCount;            // N, the job's page count

// Print-log record, filled at start.
struct PrintLog {
    char cPrintName[50];
    char cJobID[10];
    char cUserName[50];
    char cFileName[254];
    char cCopies[5];
    char cResolution[10];
    char cPaperSize[5];
    int cPageNum;
};
extern PrintLog *pPrintLog;

// The hand-off channel of this job.
extern channel::Channel jobChannel;

// Copies src into a fixed buffer, cut to fit.
void copyText(char *dst, size_t n, const char *src);
template <size_t N>
void copyText(char (&dst)[N], const char *src)
{
    copyText(dst, N, src);
}

bool isNetwork();   // device_type == 2
