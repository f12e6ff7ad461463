/*
 * Sets up queues on a private scheduler by running CUPS admin commands through cups_. Each queue
 * gets its own generated PPD whose model fields carry the make-and-model text. queues parses
 * lpstat -v output into names, and removeAllQueues deletes those queues one by one, stopping at
 * the first failure.
 */
#include "private_cupsd.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace montest {

namespace {

bool writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    // The stream state after writing shows whether opening and writing worked; the close happens
    // at destruction, so an error at that point goes unreported.
    return bool(out);
}

// A PostScript printer description with just enough for cupsd; the
// NickName becomes the queue's printer-make-and-model.
std::string ppdText(const std::string &nickName)
{
    // The same text fills ModelName, ShortNickName and NickName; the only page size is A4, 595 by
    // 842 points.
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

int PrivateCupsd::run(const std::vector<std::string> &argv, std::string &out) const
{
    const e2e::CommandResult r = cups_.run(argv);
    out = r.output;
    return r.status;
}

bool PrivateCupsd::addQueue(const std::string &name, const std::string &makeAndModel, const std::string &uri,
                            std::string &why)
{
    std::filesystem::create_directories(cups_.root() + "/ppds");
    // The counter belongs to this object, so the first queue writes ppds/1.ppd and the second
    // ppds/2.ppd, and no two queues share a file.
    const std::string ppd = cups_.root() + "/ppds/" + std::to_string(++ppdCount_) + ".ppd";
    if (!writeText(ppd, ppdText(makeAndModel))) {
        why = "cannot write " + ppd;
        return false;
    }
    std::string out;
    // -p names the queue, -v sets its device URI and -P its PPD; on failure the command's output
    // becomes the reason.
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
    // Queues removed before a failure stay removed.
    for (const std::string &name : queues())
        if (run({"lpadmin", "-x", name}, out) != 0) {
            why = "lpadmin -x: " + out;
            return false;
        }
    return true;
}

}  // namespace montest
