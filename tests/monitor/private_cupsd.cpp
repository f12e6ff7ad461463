#include "private_cupsd.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace montest {

namespace {

constexpr const char *kStockServerBin = "/usr/lib/cups";
constexpr const char *kStockDirs[] = {"backend", "cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"};
constexpr const char *kCupsd = "/usr/sbin/cupsd";

bool writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    return bool(out);
}

// A PostScript printer description with just enough for cupsd; the
// NickName becomes the queue's printer-make-and-model.
std::string ppdText(const std::string &nickName)
{
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"MONTEST.PPD\"\n"
           "*Manufacturer: \"MORV\"\n*Product: \"(Test)\"\n*ModelName: \"" + nickName + "\"\n"
           "*ShortNickName: \"" + nickName + "\"\n*NickName: \"" + nickName + "\"\n"
           "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
           "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*cupsSNMPSupplies: False\n"
           "*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n*DefaultPageSize: A4\n"
           "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
           "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
           "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
           "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
           "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n";
}

}  // namespace

PrivateCupsd::~PrivateCupsd()
{
    if (cupsd_ > 0) {
        kill(cupsd_, SIGTERM);
        int status = 0;
        for (int waited = 0; waited < 5000; waited += 10) {
            if (waitpid(cupsd_, &status, WNOHANG) == cupsd_) {
                cupsd_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (cupsd_ > 0) {
            kill(cupsd_, SIGKILL);
            waitpid(cupsd_, &status, 0);
        }
    }
    if (!root_.empty()) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

int PrivateCupsd::run(const std::vector<std::string> &argv, std::string &out) const
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        setenv("CUPS_SERVER", socketPath().c_str(), 1);
        std::vector<char *> args;
        for (const auto &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    out.clear();
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PrivateCupsd::start(std::string &why)
{
    if (geteuid() != 0) {
        why = "a private cupsd needs root";
        return false;
    }
    char pattern[] = "/tmp/morv-monitor-cups.XXXXXX";
    if (!mkdtemp(pattern)) {
        why = "mkdtemp failed";
        return false;
    }
    root_ = pattern;
    chmod(root_.c_str(), 0755);
    for (const char *d : {"conf/ppd", "bin", "spool/tmp", "state", "cache", "logs", "ppds"})
        fs::create_directories(root_ + "/" + d);
    const group *lp = getgrnam("lp");
    if (!lp) {
        why = "no group lp";
        return false;
    }
    for (const char *d : {"spool", "spool/tmp", "cache", "state"})
        if (chown((root_ + "/" + d).c_str(), 0, lp->gr_gid) != 0 || chmod((root_ + "/" + d).c_str(), 0770) != 0) {
            why = std::string("cannot prepare ") + d;
            return false;
        }
    for (const char *d : kStockDirs)
        fs::create_directory_symlink(std::string(kStockServerBin) + "/" + d, root_ + "/bin/" + d);
    const std::string files = "ServerRoot " + root_ + "/conf\nServerBin " + root_ + "/bin\nRequestRoot " + root_
                              + "/spool\nTempDir " + root_ + "/spool/tmp\nStateDir " + root_ + "/state\nCacheDir "
                              + root_ + "/cache\nAccessLog " + root_ + "/logs/access_log\nErrorLog " + root_
                              + "/logs/error_log\nPageLog " + root_ + "/logs/page_log\nUser lp\nGroup lp\n";
    const std::string conf = "Listen " + socketPath()
                             + "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    if (!writeText(root_ + "/conf/cups-files.conf", files) || !writeText(root_ + "/conf/cupsd.conf", conf)) {
        why = "cannot write the configuration";
        return false;
    }
    cupsd_ = fork();
    if (cupsd_ == 0) {
        const int log = open((root_ + "/logs/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        setsid();
        execl(kCupsd, kCupsd, "-f", "-c", (root_ + "/conf/cupsd.conf").c_str(), "-s",
              (root_ + "/conf/cups-files.conf").c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    std::string out;
    for (int waited = 0; waited < 10000; waited += 20) {
        run({"lpstat", "-r"}, out);
        if (out.find("scheduler is running") != std::string::npos)
            return true;
        int status = 0;
        if (waitpid(cupsd_, &status, WNOHANG) == cupsd_) {
            cupsd_ = -1;
            why = "cupsd ended";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    why = "cupsd did not come up";
    return false;
}

bool PrivateCupsd::addQueue(const std::string &name, const std::string &makeAndModel, const std::string &uri,
                            std::string &why)
{
    const std::string ppd = root_ + "/ppds/" + std::to_string(++ppdCount_) + ".ppd";
    if (!writeText(ppd, ppdText(makeAndModel))) {
        why = "cannot write " + ppd;
        return false;
    }
    std::string out;
    if (run({"lpadmin", "-p", name, "-v", uri, "-P", ppd}, out) != 0) {
        why = "lpadmin: " + out;
        return false;
    }
    return true;
}

std::vector<std::string> PrivateCupsd::queues() const
{
    std::string out;
    run({"lpstat", "-v"}, out);
    std::vector<std::string> names;
    std::istringstream in(out);
    std::string line;
    // "device for NAME: URI"
    while (std::getline(in, line)) {
        const std::string prefix = "device for ";
        const size_t colon = line.find(": ");
        if (line.rfind(prefix, 0) == 0 && colon != std::string::npos)
            names.push_back(line.substr(prefix.size(), colon - prefix.size()));
    }
    return names;
}

bool PrivateCupsd::removeAllQueues(std::string &why)
{
    std::string out;
    for (const std::string &name : queues())
        if (run({"lpadmin", "-x", name}, out) != 0) {
            why = "lpadmin -x: " + out;
            return false;
        }
    return true;
}

}  // namespace montest
