// The monitor's compiled-in resources (style sheet, icons, pictures) live in
// a static library; this registers them before the first use.
#pragma once

class QApplication;

void initMonitorResources();

// Makes ":/style.css" the application's style sheet; false (with the debug
// line "样式文件打开失败") when it cannot be opened.
bool applyMonitorStyle(QApplication &app);
