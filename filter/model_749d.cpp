// QZP749D: manual two-sided printing (the user turns the stack over), fillers
// of blanks when the printer is slow to answer.
#include "model.h"

#include "printlog.h"

namespace {

using K = ReportKind;

// Each row gives the class of the answer codes lo to hi inclusive. The rows do not overlap: 3038
// has class 7 on its own, while 3000 to 3037 and 3039 to 4001 both have class 5. So 3050 gives 5
// and 3038 gives 7.
const CodeClass kClasses[] = {
    {2, 2, 2}, {3, 3, 3}, {4, 4, 6}, {3038, 3038, 7},
    {3000, 3037, 5}, {3039, 4001, 5}, {6002, 6002, 5},
};

// Texts shared by several report rows: kReady by codes 0, 3, 10, 20 and 21, kPrinting by 2, 5, 9,
// 1001 and 1005, kBusy by 1010 and 1011, and kMediaSize by the warnings 2008 and 2010 and the
// errors 3026 and 3069.
const char kReady[] = "打印机就绪";
const char kPrinting[] = "打印中…………";
const char kBusy[] = "打印机正在工作中，请等待";
const char kMediaSize[] = "纸张尺寸不正确";

// Each row is code, report kind, message and state text. A code appears in only one row, and rows
// are grouped by message rather than sorted by code. Code 1 carries no texts, since ReadyOrBusy
// picks its text by the lock. Code 4 posts 打印任务已删除 as a STATE reason, and main removes that same
// reason with "STATE: -" at the end of every job.
const ReportRow kReports[] = {
    {0, K::Info, kReady, "OK"}, {3, K::Info, kReady, "OK"}, {10, K::Info, kReady, "OK"},
    {20, K::Info, kReady, "OK"}, {21, K::Info, kReady, "OK"},
    {1, K::ReadyOrBusy, nullptr, nullptr},
    {2, K::Info, kPrinting, "OK"}, {5, K::Info, kPrinting, "OK"}, {9, K::Info, kPrinting, "OK"},
    {1001, K::Info, kPrinting, "OK"}, {1005, K::Info, kPrinting, "OK"},
    {4, K::JobDeleted, "打印任务已删除", "Print Job deleated"},
    {6, K::Info, "锁定打印", "OK"},
    {8, K::Connection, "打印机连接失败", "Failed to connect to printer"},
    {200, K::Info, "SleepMode=5", "OK"}, {205, K::Info, "InstalledMemory=8", "OK"},
    {300, K::Info, "TonerRemain=100", "OK"}, {500, K::Info, "OPCRemain=100", "OK"},
    {600, K::Info, "PaperSource=auto", "OK"},
    {1002, K::Info, "打印未锁定", "OK"}, {1003, K::Info, "打印预热中", "OK"},
    {1010, K::Info, kBusy, "OK"}, {1011, K::Info, kBusy, "OK"},
    {1012, K::Info, "请安装新硒鼓", "OK"}, {1013, K::Info, "TestMode", "OK"},
    {2006, K::Warning, "墨盒即将用尽", "OK"}, {2007, K::Warning, "硒鼓即将用尽", "OK"},
    {2008, K::Warning, kMediaSize, "Media Size Error"}, {2010, K::Warning, kMediaSize, "Media Size Error"},
    {2009, K::Warning, "省电模式", "OK"}, {2011, K::Warning, "使用了劣质硒鼓", "OK"},
    {2012, K::Warning, "未完成所有打印", "OK"},
    {3000, K::Error, "3000SettingsUndefined", "OK"},
    {3004, K::Error, "cover-open", "OK"},
    {3009, K::Error, "墨粉溢出", "OK"},
    {3010, K::Error, "硒鼓已到使用寿命", "OK"},
    {3016, K::Error, "纸张类型不正确", "OK"},
    {3019, K::Error, "纸仓搓纸失败", "Pick Paper Error"},
    {3020, K::Error, "手动进纸失败", "OK"}, {3079, K::Error, "手动进纸失败", "OK"},
    {3025, K::Error, "输出卡纸", "OutPut Paper Jam"},
    {3026, K::Error, kMediaSize, "OK"}, {3069, K::Error, kMediaSize, "OK"},
    {3030, K::Error, "未安装硒鼓", "OK"},
    {3038, K::Error, "内存不足请等待", "OK"},
    {3063, K::Error, "严重错误", "OK"},
    {3064, K::Error, "CUP-INTERNAL-error", "OK"},
    {3065, K::Error, "3065CommandNotUnderstood", "OK"},
    {3066, K::Error, "3066UnknownParameter", "OK"},
    {3068, K::Error, "3068WrongJBIGFormat;", "OK"},
    {3070, K::Error, "打印机卡纸", "Printer Jam"},
    {3071, K::Error, "LSU-Red-Error-002", "OK"},
    {3072, K::Error, "LSU-Red-Error-001", "OK"},
    {3073, K::Error, "加热异常", "OK"},
    {3074, K::Error, "机器过热", "Printer over heat"},
    {3075, K::Error, "墨盒错误", "OK"},
    {3076, K::Error, "劣质墨盒", "OK"},
    {3077, K::Error, "墨盒故障", "OK"},
    {3078, K::Error, "送纸错误", "OK"},
    {3171, K::Error, "LSU-Black-Error-002", "OK"},
    {3172, K::Error, "LSU-Black-Error-001", "OK"},
    {4000, K::Error, "4000FlashError", "OK"},
    {4001, K::Error, "TestMode-error", "OK"},
    {5002, K::Error, "状态确认错误", "OK"},
    {5003, K::Error, "非列表中设备", "OK"},
    {5004, K::Error, "搜索中…………", "OK"},
    {5013, K::Error, "打印从另一台计算机发送的数据时出现错误", "OK"},
    {5014, K::Error, "打印从另一个端口发送的数据时出现错误", "OK"},
    {6000, K::Error, "指纹操作成功", "OK"},
    {6001, K::Error, "指纹操作失败", "OK"},
    {6002, K::Error, "请放入手指", "OK"},
    {6018, K::Error, "该指纹不存在", "Finger Print does not exist"},
    {6019, K::Error, "选中的指纹不存在", "OK"}, {6096, K::Error, "选中的指纹不存在", "OK"},
    {6020, K::Error, "选中的指纹不为空", "OK"},
    {6021, K::Error, "无存储指纹", "OK"},
    {6022, K::Error, "指纹存储已满", "OK"},
    {6025, K::Error, "该指纹已存在", "OK"},
    {6033, K::Error, "指纹图像质量不好", "OK"},
    {6035, K::Error, "指纹操作超时", "Finger Print Time out"},
    {6065, K::Error, "取消指纹操作", "OK"},
    {6176, K::Error, "识别指纹成功", "OK"},
    {6177, K::Error, "注册指纹成功", "OK"},
    {6178, K::Error, "删除单个指纹成功", "OK"},
    {6179, K::Error, "删除所有指纹成功", "OK"},
    {6180, K::Error, "请等待....", "OK"},
    {6244, K::Error, "请离开手指", "OK"},
    {6245, K::Error, "指纹模块通讯错误", "OK"},
};

// The reasons ClearStatus removes. Every message of an Error, JobDeleted or Connection row is
// listed here, and so is unknownError, each spelled exactly as in its row (3068WrongJBIGFormat;
// keeps its semicolon). A new row of those kinds needs its message added here too.
const char *const kClearList[] = {
    "打印任务已删除", "打印机连接失败", "3000SettingsUndefined", "3065CommandNotUnderstood",
    "3066UnknownParameter", "3068WrongJBIGFormat;", "4000FlashError", "cover-open", "墨粉溢出",
    "硒鼓已到使用寿命", "纸张类型不正确", "纸仓搓纸失败", "手动进纸失败", "输出卡纸", "纸张尺寸不正确",
    "未安装硒鼓", "内存不足请等待", "严重错误", "CUP-INTERNAL-error", "打印机卡纸", "LSU-Red-Error-002",
    "LSU-Red-Error-001", "LSU-Black-Error-002", "LSU-Black-Error-001", "加热异常", "机器过热", "墨盒错误",
    "劣质墨盒", "墨盒故障", "送纸错误", "TestMode-error", "状态确认错误", "非列表中设备", "搜索中…………",
    "打印从另一台计算机发送的数据时出现错误", "打印从另一个端口发送的数据时出现错误", "MORV未知错误",
    "指纹操作成功", "指纹操作失败", "请放入手指", "该指纹不存在", "选中的指纹不存在", "选中的指纹不为空",
    "请等待....", "无存储指纹", "指纹存储已满", "该指纹已存在", "指纹图像质量不好", "指纹操作超时",
    "取消指纹操作", "识别指纹成功", "注册指纹成功", "删除单个指纹成功", "删除所有指纹成功", "请离开手指",
    "指纹模块通讯错误",
};

// Maps a keyword to a choice, and the choice indexes startEvents and resolutionCommands. For
// example, "1200dpi" gives choice 1, which sends Event=StartOfJob4; and Resolution=1200x1200;, so
// the event number is not the choice. The 300dpi and 200dpi rows are the lowRes choices.
const ResolutionRow kResolutions[] = {
    {"600dpi", 0, false}, {"1200dpi", 1, false}, {"1200*600dpi", 2, false},
    {"300dpi", 3, true}, {"200dpi", 4, true},
};

using H = HeaderItem;
// Header items in the order they are sent. Only resolution, media size, width and height vary;
// media type, tray, sides and copies are literals, so Copies=1; goes out whatever the job's copies
// are.
const HeaderStep kHeader[] = {
    {H::Resolution, nullptr},
    {H::MediaSize, nullptr},
    {H::Literal, "MediaType=plain;"},
    {H::Literal, "MediaInputTrayCheck=auto;"},
    {H::Literal, "Copies=1;"},
    {H::Literal, "PrintMode=TRUE;"},
    {H::Literal, "Sides=OneSided;"},
    {H::Literal, "Origin.Top=+50;"},
    {H::Literal, "Origin.Left=+50;"},
    {H::Literal, "RasterObject.Compression=JBIG;"},
    {H::Width, nullptr},
    {H::Height, nullptr},
    {H::Literal, "RasterObject.Planes=000000,1P0000;"},
    {H::Literal, "RasterObject.BitsPerPixel=1;"},
};

// Maps a paper name to its MediaSize command; the first row, A4, is the default. The custom size
// shares the C16K command.
const MediaSizeRow kMediaSizes[] = {
    {"A4", "MediaSize=na_a4_210x297mm;"},
    {"B5", "MediaSize=na_b5_182x257mm;"},
    {"C16K", "MediaSize=na_c16k_195x270mm;"},
    {"Custom.595.28x841.89", "MediaSize=na_c16k_195x270mm;"},
};

// Raster width and height for each paper and choice, with five rows per paper. Choice 2 matches
// choice 0, choice 1 doubles both sides (A4: 4960x7016 becomes 9920x14032), and choices 3 and 4
// are smaller.
const RasterSizeRow kRasterSizes[] = {
    {"A4", 0, 4960, 7016}, {"A4", 2, 4960, 7016}, {"A4", 1, 9920, 14032},
    {"A4", 3, 2480, 3580}, {"A4", 4, 1632, 2268},
    {"B5", 0, 4300, 6070}, {"B5", 2, 4300, 6070}, {"B5", 1, 8600, 12140},
    {"B5", 3, 2150, 3035}, {"B5", 4, 1408, 1964},
    {"C16K", 0, 4576, 6358}, {"C16K", 2, 4576, 6358}, {"C16K", 1, 9152, 12716},
    {"C16K", 3, 2288, 3179}, {"C16K", 4, 1525, 2120},
};

// main calls Response_status once, for code 1, before its last INFO line; the ReadyOrBusy row of
// code 1 reports by lock state.
const unsigned kFinalCodes[] = {1};

// Print-log record lines (the cancelled job's entry names the copies
// "Copies-Actual").
std::string cancelRecord(const PrintLogValues &v)
{
    // The cancelled entry keeps its own wording: a space after the page-count colon, Copies-Actual
    // for the copies, and no state line.
    return logLine("打印页数： %d;\n", v.pages) + logLine("纸张尺寸：%s;\n", v.paper) +
           logLine("分辨率：%s;\n", v.resolution) + logLine("Copies-Actual=%s;\n", v.copies);
}

std::string endRecord(const PrintLogValues &v)
{
    // A normal end names the copies 打印份数 and adds the job's line of the printer state file.
    return logLine("打印页数：%d;\n", v.pages) + logLine("纸张尺寸：%s;\n", v.paper) +
           logLine("分辨率：%s;\n", v.resolution) + logLine("打印份数：%s;\n", v.copies) +
           logLine("打印状态：%s;\n", v.state);
}

}  // namespace

// Designated initialisers must follow the member order of ModelTraits. Because
// valuesAfterStartOfJob is false, main receives copies and page count right after opening the
// channel and before the lock, and then writes one PAGE line per page. Each AskTiming reads as
// first read in seconds, retries, filler blanks and drain flag: locking waits 2 s with 4 retries,
// and end of plane uses 6 blanks where the other steps use 7. An unlockLongPauseCopies of -1 turns
// the 5 s unlock pause off.
const ModelTraits kModel = {
    .name = "QZP749D",
    .tag = "[MORV-QZP749D][jbigtozql]",
    .classes = kClasses,
    .reports = kReports,
    .unknownError = "MORV未知错误",
    .clearList = kClearList,
    .resolutions = kResolutions,
    .mediaTypes = {},   // the header does not use the media type or tray choices
    .inputSlots = {},
    .readsFingerOption = false,
    .startEvents = {"Event=StartOfJob0;", "Event=StartOfJob4;", "Event=StartOfJob1;", "Event=StartOfJob2;",
                    "Event=StartOfJob3;"},
    .sendsJobSettings = true,
    .statusBeforeLock = false,
    .valuesAfterStartOfJob = false,
    .writesPageLines = true,
    .lock = {2.0, 4, 7, false},
    .status = {1.0, 3, 7, false},
    .endOfPlane = {1.0, 3, 6, false},
    .endOfPage = {1.0, 3, 7, false},
    .cancel = {1.0, 4, 7, false},
    .unlock = {1.0, 3, 7, false},
    .endOfPagePrefix = "NumberOfDots=1740;",
    .endOfPageRetryPause = true,
    .unlockLongPauseCopies = -1,
    .statusWhileUnlocking = false,
    .header = kHeader,
    .resolutionCommands = {"Resolution=600x600;", "Resolution=1200x1200;", "Resolution=1200x600;",
                           "Resolution=300x300;", "Resolution=200x200;"},
    .mediaSizes = kMediaSizes,
    .rasterSizes = kRasterSizes,
    // Unused: this model's header always says plain paper, the automatic
    // tray and one side (literal items above).
    .mediaTypeCommands = {},
    .inputTrayCommands = {},
    .sidesCommands = {},
    .pageOrder = PageOrder::ManualDuplex,
    .resendOnOutOfMemory = true,
    .reportPrintingAfterRed = true,
    .countAfterRed = false,
    .statusAfterEachPage = false,
    .statusAfterFirstFiles = false,
    .finalCodes = kFinalCodes,
    .secondEntryClears = false,
    .secondEntryCode = 1,
    .cancelRecord = cancelRecord,
    .endRecord = endRecord,
};
