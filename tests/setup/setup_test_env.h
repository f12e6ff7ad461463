// What every settings-tool test process sets up before its QApplication: a
// private base directory (MORV_BASE_DIR, with bin/), a private runtime
// directory for the single-instance lock, and no window system (offscreen)
// unless the caller chose one.  The tree is removed at exit.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <string>
#include <vector>

namespace setuptest {

struct Environment {
    std::string root;   // private temporary tree (mode 0755)
    std::string base;   // MORV_BASE_DIR, with '/'
    std::string bin;    // base + "bin/"
};

const Environment &setUp();
const Environment &env();

void writeFile(const std::string &path, const std::string &content);
std::string readFile(const std::string &path);
bool exists(const std::string &path);
// Permission bits (07777) of a path, or -1.
int mode(const std::string &path);
// Writes an executable /bin/sh script.
void writeScript(const std::string &path, const std::string &body);

// Answers the settings tool's modal message boxes while a test drives a
// window: each box that shows up is recorded and closed with its "确定"
// button (a box without exactly that one button stays recorded as such
// and is closed by rejecting it).
class MessageBoxCatcher : public QObject {
public:
    struct Box {
        QString title;
        QString text;
        QStringList buttons;
    };

    MessageBoxCatcher();
    const std::vector<Box> &boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

private:
    void poll();
    QTimer timer_;
    std::vector<Box> boxes_;
};

}  // namespace setuptest
