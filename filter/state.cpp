/*
 * Defines the globals declared in state.h; only isColor and CopiesNumber start at 1, while the
 * other numbers, buffers and pointers start at zero.
 */
#include "state.h"

char PrinterName[PATH_LEN];
char JobIdChar[16];
long JobId;
char Copies[32];
char Pagescount[32];
std::string binfilePth;
std::string tmpfilePth;
char PrinterStateFilePth[PATH_LEN];
char DuplexFlagInfoFilePth[PATH_LEN];
char PrintLogFile[PATH_LEN];
char fnwaitin[PATH_LEN];
char fnin[PATH_LEN];
char fRednin[PATH_LEN];

int device_type;
int resolutionChoice;
int isColor = 1;
int waterMark;
int isDuplex;
int isMediaType;
int isInputSlot;
char media_type[64];
char InputSlot[64];
char cupsDarkness[64];
char ColorMode[64];
char WatermarkOptions[64];
char Duplex[64];
char resolution[64];
char size[64];
int CopiesNumber = 1;

int Flag_Lock;
int Flag_Unlock;
int Flag_CancelJob;
int Flag_ResendJob;
int Flag_OOM;
int Flag_communication;
int printPage;
int pageCount;

PrintLog *pPrintLog;
channel::Channel jobChannel;

// Copies at most n - 1 characters and ends dst with a zero whenever n > 0; a null src gives an
// empty string. With n 4, "abcdef" becomes "abc".
void copyText(char *dst, size_t n, const char *src)
{
    if (n == 0)
        return;
    size_t i = 0;
    for (; src && src[i] && i + 1 < n; ++i)
        dst[i] = src[i];
    dst[i] = '\0';
}

bool isNetwork() { return device_type == 2; }
