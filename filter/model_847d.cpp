// QZP847D: the printer's own duplex unit turns the sheets, several trays and
// media types, drain-and-read retries instead of fillers for most steps.
#include "model.h"

#include "printlog.h"

namespace {

using K = ReportKind;

// Each row is {first code, last code, class}, an inclusive range. Code 3038 has its own row with
// class 7, and the class-5 ranges break around 3030, 3038 and 3063, so 3030 and 3063 fall in no
// row. Codes 5013 and 5014 lie just past the 3064–5012 row.
const CodeClass kClasses[] = {
    {2, 2, 2}, {3, 3, 3}, {4, 4, 6}, {3038, 3038, 7}, {2001, 2002, 9},
    {2003, 2016, 5}, {3000, 3029, 5}, {3031, 3037, 5}, {3039, 3062, 5}, {3064, 5012, 5}, {6002, 6002, 5},
};

// Texts shared by several report rows are declared once here. For example, kReady is the first
// text of codes 0, 3, 10, 20 and 21, and kPaperInside is the first text of 3070–3072, each paired
// with "Printer Jam".
const char kReady[] = "打印机就绪";
const char kPrinting[] = "打印中…………";
const char kBusy[] = "打印机正在工作中，请等待";
const char kDeleted[] = "打印任务已删除";
// Second text of the three deletion rows (codes 4, 5 and 9), which all use kDeleted as their first
// text.
const char kDeletedState[] = "Print Job deleated";
const char kMediaSize[] = "纸张尺寸不正确";
const char kPaperInside[] = "打印机内有纸";

// Each row is {status code, report kind, first text, second text}, and the second text is "OK" on
// most rows. Code 1 is the only ReadyOrBusy row and has neither text. Codes 2001 and 2002 are
// Silent with no first text. Several Info rows carry setting strings such as "TonerRemain=100"
// instead of a message. Warnings lie in 2006–2016, inside the 2003–2016 class row, and every code
// from 3000 up is an Error row.
const ReportRow kReports[] = {
    {0, K::Info, kReady, "OK"}, {3, K::Info, kReady, "OK"}, {10, K::Info, kReady, "OK"},
    {20, K::Info, kReady, "OK"}, {21, K::Info, kReady, "OK"},
    {1, K::ReadyOrBusy, nullptr, nullptr},
    {2, K::Info, kPrinting, "OK"}, {1001, K::Info, kPrinting, "OK"},
    {6, K::Info, "锁定打印", "OK"},
    {200, K::Info, "SleepMode=5", "OK"}, {205, K::Info, "InstalledMemory=8", "OK"},
    {300, K::Info, "TonerRemain=100", "OK"}, {500, K::Info, "OPCRemain=100", "OK"},
    {600, K::Info, "PaperSource=auto", "OK"},
    {1002, K::Info, "打印未锁定", "OK"}, {1003, K::Info, "打印预热中", "OK"},
    {1005, K::Info, "正在取消作业………", "OK"},
    {1010, K::Info, kBusy, "OK"}, {1011, K::Info, kBusy, "OK"},
    {1012, K::Info, "请安装新硒鼓", "OK"}, {1013, K::Info, "TestMode", "OK"},
    {2001, K::Silent, nullptr, "OK"}, {2002, K::Silent, nullptr, "OK"},
    {4, K::Error, kDeleted, kDeletedState}, {5, K::Error, kDeleted, kDeletedState},
    {9, K::Error, kDeleted, kDeletedState},
    {8, K::Connection, "通讯错误", "Failed to connect to printer"},
    {2006, K::Warning, "黑色墨粉不足", "OK"},
    {2007, K::Warning, "无红色硒鼓", "OK"},
    {2008, K::Warning, "黑色硒鼓不匹配", "Media Size Error"},
    {2009, K::Warning, "省电模式", "OK"},
    {2010, K::Warning, "无黑色硒鼓", "Media Size Error"},
    {2011, K::Warning, "红色硒鼓不匹配", "OK"},
    {2012, K::Warning, "红色墨粉不足", "OK"},
    {2013, K::Warning, "纸盒1未到位", "OK"}, {2014, K::Warning, "纸盒2未到位", "OK"},
    {2015, K::Warning, "纸盒3未到位", "OK"},
    {2016, K::Warning, "反向托盘未到位", "OK"},
    {3000, K::Error, "3000SettingsUndefined", "OK"},
    {3004, K::Error, "前盖打开", "OK"},
    {3009, K::Error, "后盖打开", "OK"},
    {3010, K::Error, "硒鼓已到使用寿命", "OK"},
    {3016, K::Error, "纸张类型不正确", "OK"},
    {3017, K::Error, "取纸卡纸", "OK"},
    {3018, K::Error, "进纸卡纸", "OK"},
    {3019, K::Error, "打印机卡纸", "Pick Paper Error"},
    {3020, K::Error, "出纸卡纸", "OK"},
    {3025, K::Error, "反向卡纸", "OutPut Paper Jam"},
    {3026, K::Error, kMediaSize, "OK"}, {3069, K::Error, kMediaSize, "OK"},
    {3030, K::Error, "黑色墨粉少", "OK"},
    {3038, K::Error, "内存不足请等待", "OK"},
    {3063, K::Error, "红色墨粉少", "OK"},
    {3064, K::Error, "CUP-INTERNAL-error", "OK"},
    {3065, K::Error, "3065CommandNotUnderstood", "OK"},
    {3066, K::Error, "纸张尺寸不符", "OK"},
    {3068, K::Error, "3068WrongJBIGFormat;", "OK"},
    {3070, K::Error, kPaperInside, "Printer Jam"}, {3071, K::Error, kPaperInside, "Printer Jam"},
    {3072, K::Error, kPaperInside, "Printer Jam"},
    {3073, K::Error, "预热错误", "OK"},
    {3074, K::Error, "机器过热", "Printer over heat"},
    {3075, K::Error, "墨盒错误", "OK"},
    {3076, K::Error, "手动进纸盘有纸", "OK"},
    {3077, K::Error, "手动进纸失败", "OK"},
    {3078, K::Error, "无纸", "OK"},
    {3079, K::Error, "手动进纸盘无纸", "OK"},
    {3080, K::Error, "纸盒1无纸", "OK"}, {3081, K::Error, "纸盒2无纸", "OK"}, {3082, K::Error, "纸盒3无纸", "OK"},
    {3083, K::Error, "纸盒1搓纸失败", "OK"}, {3084, K::Error, "纸盒2搓纸失败", "OK"},
    {3085, K::Error, "纸盒3搓纸失败", "OK"},
    {3171, K::Error, "LSU-Black-Error-002", "OK"},
    {3172, K::Error, "LSU-Black-Error-001", "OK"},
    {4000, K::Error, "4000FlashError", "OK"},
    {4001, K::Error, "TestMode-error", "OK"},
    {4002, K::Error, "激光单元错误！", "OK"},
    {5002, K::Error, "状态确认错误", "OK"},
    {5003, K::Error, "非列表中设备", "OK"},
    {5004, K::Error, "搜索中…………", "OK"},
    {5013, K::Error, "打印从另一台计算机发送的数据时出现错误", "OK"},
    {5014, K::Error, "打印从另一个端口发送的数据时出现错误", "OK"},
    {6000, K::Error, "指纹操作成功", "OK"},
    {6001, K::Error, "指纹操作失败", "OK"},
    {6002, K::Error, "请输入指纹", "OK"},
    {6017, K::Error, "注册指纹失败", "OK"},
    {6018, K::Error, "该指纹不存在", "Finger Print does not exist"},
    {6019, K::Error, "无指纹输入", "OK"},
    {6020, K::Error, "选中的指纹不为空", "OK"},
    {6021, K::Error, "无存储指纹", "OK"},
    {6022, K::Error, "指纹存储已满", "OK"},
    {6025, K::Error, "该指纹已存在", "OK"},
    {6033, K::Error, "指纹图像质量不好", "OK"},
    {6035, K::Error, "指纹操作超时", "Finger Print Time out"},
    {6065, K::Error, "取消指纹操作", "OK"},
    {6096, K::Error, "选中的指纹不存在", "OK"},
    {6176, K::Error, "识别指纹成功", "OK"},
    {6177, K::Error, "注册指纹成功", "OK"},
    {6178, K::Error, "指纹删除成功", "OK"},
    {6179, K::Error, "删除所有指纹成功", "OK"},
    {6180, K::Error, "请等待....", "OK"},
    {6244, K::Error, "请离开手指", "OK"},
    {6245, K::Error, "指纹模块通讯错误", "OK"},
};

// "激光单元错误！" is what code 4002 sets, so it is cleared beside the form
// without the exclamation mark.
const char *const kClearList[] = {
    "打印任务已删除", "通讯错误", "3000SettingsUndefined", "4000FlashError", "前盖打开", "后盖打开",
    "硒鼓已到使用寿命", "纸张类型不正确", "取纸卡纸", "进纸卡纸", "打印机卡纸", "出纸卡纸", "反向卡纸",
    "纸张尺寸不正确", "黑色墨粉少", "内存不足请等待", "红色墨粉少", "CUP-INTERNAL-error",
    "3065CommandNotUnderstood", "纸张尺寸不符", "3068WrongJBIGFormat;", "打印机内有纸", "预热错误", "机器过热",
    "墨盒错误", "手动进纸盘有纸", "手动进纸失败", "无纸", "手动进纸盘无纸", "纸盒1无纸", "纸盒2无纸", "纸盒3无纸",
    "纸盒1搓纸失败", "纸盒2搓纸失败", "纸盒3搓纸失败", "LSU-Black-Error-002", "LSU-Black-Error-001",
    "TestMode-error", "激光单元错误", "激光单元错误！", "状态确认错误", "非列表中设备", "搜索中…………",
    "打印从另一台计算机发送的数据时出现错误", "打印从另一个端口发送的数据时出现错误", "MORV未知错误",
    "指纹操作成功", "指纹操作失败", "请输入指纹", "注册指纹失败", "该指纹不存在", "无指纹输入",
    "选中的指纹不为空", "无存储指纹", "指纹存储已满", "该指纹已存在", "指纹图像质量不好", "指纹操作超时",
    "取消指纹操作", "选中的指纹不存在", "识别指纹成功", "注册指纹成功", "指纹删除成功", "删除所有指纹成功",
    "请等待....", "请离开手指", "指纹模块通讯错误",
};

// "1200dpi" prints at 600x600 on this model (it is logged as asked); the
// raster converter renders the same, so header and planes always agree.
const ResolutionRow kResolutions[] = {
    {"600dpi", 0, false}, {"1200*600dpi", 2, false},
};

// The values 0–4 follow the same order as the five mediaTypeCommands in kModel. lookup in
// options.cpp gives 0, the PLAIN value, for an absent or unlisted MediaType.
const Choice kMediaTypes[] = {{"PLAIN", 0}, {"THICK", 1}, {"ENV", 2}, {"RECYCLED", 3}, {"COVER", 4}};
// Ordered like inputTrayCommands, so MPTRAY at 1 sits beside the manual tray check. An absent or
// unknown InputSlot falls to 0, which is AUTO.
const Choice kInputSlots[] = {{"AUTO", 0}, {"MPTRAY", 1}, {"TRAY1", 2}, {"TRAY2", 3}, {"TRAY3", 4}};

using H = HeaderItem;
// Header items are listed in the order they are written. Literal steps carry their own text; the
// others have none and take their text from the job's settings and kModel's command tables. The
// literals fix JBIG compression, one bit per pixel and a +50 top and left origin for every page.
const HeaderStep kHeader[] = {
    {H::Sides, nullptr},
    {H::Literal, "PrintMode=TRUE;"},
    {H::Resolution, nullptr},
    {H::MediaSize, nullptr},
    {H::MediaType, nullptr},
    {H::InputTray, nullptr},
    {H::CopiesValue, nullptr},
    {H::Literal, "RasterObject.Compression=JBIG;"},
    {H::Literal, "RasterObject.Planes=000000,1P0000;"},
    {H::Literal, "RasterObject.BitsPerPixel=1;"},
    {H::Literal, "Origin.Top=+50;"},
    {H::Literal, "Origin.Left=+50;"},
    {H::Width, nullptr},
    {H::Height, nullptr},
};

// Maps a PPD page-size name to the printer's MediaSize command. "Custom.595.28x841.89" gets the
// same command as C16K but has no kRasterSizes row. When the PPD marks no size, options.cpp uses
// "A4".
const MediaSizeRow kMediaSizes[] = {
    {"A4", "MediaSize=na_a4_210x297mm;"},
    {"A5", "MediaSize=na_a5_148x210mm;"},
    {"A6", "MediaSize=na_a6_105x148mm;"},
    {"B5", "MediaSize=na_b5_182x257mm;"},
    {"B6", "MediaSize=na_b6_128x182mm;"},
    {"C16K", "MediaSize=na_16k_195x270mm;"},
    {"Custom.595.28x841.89", "MediaSize=na_16k_195x270mm;"},
    {"32K", "MediaSize=na_32k_135x195mm;"},
    {"Letter", "MediaSize=na_LETTER_216x279mm;"},
};

// Rows are {page size, resolution choice, width, height} in pixels. Choices 0 and 2 have equal
// dimensions for every size, which matches the kResolutions note. Choice 1 rows are about twice as
// large on each side; for A4, 4960×7008 becomes 9920×14032. kResolutions itself yields only
// choices 0 and 2.
const RasterSizeRow kRasterSizes[] = {
    {"A4", 0, 4960, 7008}, {"A4", 2, 4960, 7008}, {"A4", 1, 9920, 14032},
    {"A5", 0, 3488, 4960}, {"A5", 2, 3488, 4960}, {"A5", 1, 6976, 9920},
    {"A6", 0, 2464, 3488}, {"A6", 2, 2464, 3488}, {"A6", 1, 4928, 6976},
    {"B5", 0, 4288, 6048}, {"B5", 2, 4288, 6048}, {"B5", 1, 8600, 12096},
    {"B6", 0, 3008, 4288}, {"B6", 2, 3008, 4288}, {"B6", 1, 6016, 8576},
    {"Letter", 0, 5088, 6592}, {"Letter", 2, 5088, 6592}, {"Letter", 1, 10176, 13184},
    {"C16K", 0, 4576, 6368}, {"C16K", 2, 4576, 6368}, {"C16K", 1, 9152, 12716},
    {"32K", 0, 3168, 4576}, {"32K", 2, 3168, 4576}, {"32K", 1, 6336, 9152},
};

// Two codes, 3 then 0. Both also have Info rows reading kReady in kReports.
const unsigned kFinalCodes[] = {3, 0};

// Print-log record lines: no copies line.
std::string cancelRecord(const PrintLogValues &v)
{
    // Each field is formatted on its own line by logLine, and the lines are joined in the order
    // pages, paper size, resolution.
    return logLine("打印页数：%d\n", v.pages) + logLine("纸张尺寸：%s\n", v.paper) +
           logLine("分辨率：%s\n", v.resolution);
}

// The same three lines as cancelRecord, with the print state added as the last line.
std::string endRecord(const PrintLogValues &v)
{
    return logLine("打印页数：%d\n", v.pages) + logLine("纸张尺寸：%s\n", v.paper) +
           logLine("分辨率：%s\n", v.resolution) + logLine("打印状态：%s\n", v.state);
}

}  // namespace

// The traits the page loop and options.cpp consult for this printer. With BackThenFront, a
// two-sided job of 5 pages goes out as 2 (taking page 1's name with it), then 1 without a wait,
// then 4 (taking 3), 3 and 5. countAfterRed raises printPage only once the red plane is sent and
// the page files are deleted. With resendOnOutOfMemory false, a full printer memory only clears
// Flag_OOM and the loop moves on. statusAfterFirstFiles and statusAfterEachPage add status checks
// that end the loop on a cancel.
const ModelTraits kModel = {
    .name = "QZP847D",
    .tag = "[MORV-QZP847D][jbigtozql]",
    .classes = kClasses,
    .reports = kReports,
    .unknownError = "MORV未知错误",
    .clearList = kClearList,
    .resolutions = kResolutions,
    .mediaTypes = kMediaTypes,
    .inputSlots = kInputSlots,
    .readsFingerOption = true,
    .startEvents = {"Event=StartOfJob;", "Event=StartOfJob;", "Event=StartOfJob;", "Event=StartOfJob;",
                    "Event=StartOfJob;"},
    .sendsJobSettings = false,
    .statusBeforeLock = true,
    .valuesAfterStartOfJob = true,
    .writesPageLines = false,
    .lock = {2.0, 4, 7, false},
    .status = {1.0, 3, 7, true},
    .endOfPlane = {1.0, 3, 0, true},
    .endOfPage = {1.0, 3, 0, true},
    .cancel = {1.0, 4, 0, true},
    .unlock = {1.0, 3, 0, true},
    .endOfPagePrefix = nullptr,
    .endOfPageRetryPause = false,
    .unlockLongPauseCopies = 9,
    .statusWhileUnlocking = true,
    .header = kHeader,
    .resolutionCommands = {"Resolution=600x600;", "Resolution=1200x1200;", "Resolution=1200x600;",
                           "Resolution=200x200;", nullptr},
    .mediaSizes = kMediaSizes,
    .rasterSizes = kRasterSizes,
    .mediaTypeCommands = {"MediaType=plain;", "MediaType=thick;", "MediaType=envelopes;", "MediaType=recycled;",
                          "MediaType=cover;"},
    .inputTrayCommands = {"MediaInputTrayCheck=auto;", "MediaInputTrayCheck=manual;", "MediaInputTrayCheck=TRAY1;",
                          "MediaInputTrayCheck=TRAY2;", "MediaInputTrayCheck=TRAY3;"},
    .sidesCommands = {"Sides=OneSided;", "Sides=TwoSidedShortEdge;", "Sides=TwoSidedLongEdge;"},
    .pageOrder = PageOrder::BackThenFront,
    .resendOnOutOfMemory = false,
    .reportPrintingAfterRed = false,
    .countAfterRed = true,
    .statusAfterEachPage = true,
    .statusAfterFirstFiles = true,
    .finalCodes = kFinalCodes,
    .secondEntryClears = true,
    .secondEntryCode = 0,
    .cancelRecord = cancelRecord,
    .endRecord = endRecord,
};
