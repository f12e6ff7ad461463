// Everything in which the two builds of the filter differ, as data.  Each
// build compiles exactly one of model_749d.cpp / model_847d.cpp, which
// defines `kModel`.
#pragma once

#include <cstddef>
#include <string>

template <typename T>
struct Table {
    const T *rows = nullptr;
    size_t size = 0;
    template <size_t N>
    constexpr Table(const T (&a)[N]) : rows(a), size(N) {}
    constexpr Table() = default;
    const T *begin() const { return rows; }
    const T *end() const { return rows + size; }
};

// Severity class of a range of answer codes.
struct CodeClass { unsigned lo, hi; int cls; };

// How an answer code is reported to CUPS.
enum class ReportKind {
    Info,          // "INFO:" + message
    Warning,       // "WARNING:" + message
    Error,         // "STATE: +" + message, then "INFO: " + message
    Silent,        // no line
    ReadyOrBusy,   // code 1: ready while unlocked, printing while locked
    JobDeleted,    // "STATE:+" + message, then "INFO:" + message
    Connection,    // "INFO: " + message, then "STATE: +" + message
};
struct ReportRow { unsigned code; ReportKind kind; const char *message; const char *stateText; };

// One choice keyword of a PPD option and its value.
struct Choice { const char *keyword; int value; };

// Resolution keyword; `lowRes` choices fall back to 600x600 when a
// watermark or black-and-white mode is in force.
struct ResolutionRow { const char *keyword; int choice; bool lowRes; };

struct MediaSizeRow { const char *name; const char *command; };
struct RasterSizeRow { const char *name; int choice; int width; int height; };

// Items of the page header, in the build's order.  A literal item is sent as
// it stands; the others are computed.
enum class HeaderItem { Literal, Resolution, MediaSize, MediaType, InputTray, CopiesValue, Sides, Width, Height };
struct HeaderStep { HeaderItem item; const char *literal; };

// How one asking step reads its answer.
struct AskTiming {
    double firstRead;    // seconds
    int retries;
    int fillerBlanks;    // 0: no filler
    bool drainAndRead;   // each retry ends with a drain and one more read
};

// The values of a print-log entry (printlog.h).
struct PrintLogValues {
    int pages;               // printPage
    const char *paper;       // cPaperSize
    const char *resolution;  // cResolution
    const char *copies;      // cCopies, as given on the command line
    const char *state;       // the job's line of the printer state file
};

enum class PageOrder {
    ManualDuplex,     // even pages, turn-over by the user, odd pages
    BackThenFront,    // printer's duplex unit: 2, 1, 4, 3, ...
};

struct ModelTraits {
    const char *name;                 // "QZP749D"
    const char *tag;                  // log tag of every DEBUG line

    Table<CodeClass> classes;
    Table<ReportRow> reports;
    const char *unknownError;         // message of codes without a row
    Table<const char *> clearList;    // reasons that ClearStatus clears

    // Options.
    Table<ResolutionRow> resolutions;
    Table<Choice> mediaTypes;         // "MediaType" -> isMediaType
    Table<Choice> inputSlots;         // "InputSlot" -> isInputSlot
    bool readsFingerOption;           // "SupportFingerOptions" is logged

    // Job start.
    const char *startEvents[5];       // by resolutionChoice
    bool sendsJobSettings;            // OSVersion, HostName, ExtendArea ...
    bool statusBeforeLock;
    bool valuesAfterStartOfJob;       // copies and pages count after StartOfJob
    bool writesPageLines;             // "PAGE: n 1" for every page at start

    // Asking steps.
    AskTiming lock, status, endOfPlane, endOfPage, cancel, unlock;
    const char *endOfPagePrefix;      // sent before "Event=EndOfPage;" (or null)
    bool endOfPageRetryPause;         // 30 ms before each retry read (network)
    int unlockLongPauseCopies;        // copies above this: 5 s after each unlock request (-1: never)
    bool statusWhileUnlocking;        // not-unlocked-yet runs CheckStatus

    // Page header.
    Table<HeaderStep> header;
    const char *resolutionCommands[5];  // by resolutionChoice (null: none)
    Table<MediaSizeRow> mediaSizes;     // first row is the default
    Table<RasterSizeRow> rasterSizes;
    const char *mediaTypeCommands[5];   // by isMediaType
    const char *inputTrayCommands[5];   // by isInputSlot
    const char *sidesCommands[3];       // by isDuplex

    // Page loop.
    PageOrder pageOrder;
    bool resendOnOutOfMemory;         // an out-of-memory page is sent again
    bool reportPrintingAfterRed;      // Response_status(1001) and network pauses after the red plane
    bool countAfterRed;               // printPage counts finished pages (else accepted black planes)
    bool statusAfterEachPage;         // CheckStatus after each page; cancel goes to the final clean-up
    bool statusAfterFirstFiles;

    // End of job and cancellation.
    Table<unsigned> finalCodes;       // Response_status calls before the last "INFO:打印机就绪"
    bool secondEntryClears;           // ClearStatus in the second cancel entry
    unsigned secondEntryCode;
    // The record lines of the print log's entry of a cancelled job and of a
    // job that ended normally, in the build's wording: small functions, so
    // that the compiler checks each format against its arguments.
    std::string (*cancelRecord)(const PrintLogValues &values);
    std::string (*endRecord)(const PrintLogValues &values);
};

extern const ModelTraits kModel;
