/*
 * Builds and recognises the names of one job's files in the print-files directory, and deletes
 * them. The path builders and the name tests share the same stems and suffixes, so every name
 * built here is accepted by isJobFileName. tailOfJob strips the "<jobId>-" prefix and isPlaneTail
 * checks the rest. The removal reads the whole directory first and unlinks afterwards.
 */
#include "jobfiles.h"

#include "job_id.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace jobfiles {

namespace {

constexpr const char *kBlackStem = "outredelsejbg";
constexpr const char *kRedStem = "outredjbg";
constexpr const char *kPidName = "converter.pid";

bool allDigits(const std::string &s, size_t from, size_t to)
{
    // An empty run of digits is refused, so "outredjbg.jbg" is no plane.
    if (from >= to)
        return false;
    for (size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

constexpr const char *kFinished = ".jbg";
constexpr const char *kPart = ".part";

// "<stem><digits><suffix>" for one of the plane stems and one of `suffixes`.
bool isPlaneTail(const std::string &tail, std::initializer_list<const char *> suffixes)
{
    // The stems differ right after "outred" ('e' against 'j'), so at most one of them matches a
    // tail.
    for (const char *stem : {kBlackStem, kRedStem}) {
        const size_t n = std::strlen(stem);
        if (tail.compare(0, n, stem) != 0)
            continue;
        for (const char *suffix : suffixes) {
            const size_t m = std::strlen(suffix);
            // Example: "outredjbg12.jbg" has n = 9 and m = 4; its length 15 exceeds 13, it ends in
            // ".jbg", and positions 9 and 10 hold the digits "12".
            if (tail.size() > n + m && tail.compare(tail.size() - m, m, suffix) == 0
                && allDigits(tail, n, tail.size() - m))
                return true;
        }
    }
    return false;
}

std::string planePath(const std::string &dir, const std::string &jobId, const char *stem, int page)
{
    return dir + jobId + "-" + stem + std::to_string(page) + kFinished;
}

// The part of `name` after "<jobId>-", or nothing when the name is not of
// this job.
bool tailOfJob(const std::string &name, const std::string &jobId, std::string &tail)
{
    // An invalid job id matches nothing, and the '-' test keeps job 5 off "57-…", where name[1] is
    // '7'.
    if (!morv::isJobId(jobId) || name.size() <= jobId.size() + 1
        || name.compare(0, jobId.size(), jobId) != 0 || name[jobId.size()] != '-')
        return false;
    tail = name.substr(jobId.size() + 1);
    return true;
}

}  // namespace

std::string blackPlanePath(const std::string &dir, const std::string &jobId, int page)
{
    return planePath(dir, jobId, kBlackStem, page);
}

std::string redPlanePath(const std::string &dir, const std::string &jobId, int page)
{
    return planePath(dir, jobId, kRedStem, page);
}

std::string partPath(const std::string &planePath)
{
    const std::string jbg = kFinished;
    std::string base = planePath;
    // Only a trailing ".jbg" is cut; a path without it gets ".part" appended to the whole name,
    // "x" becoming "x.part".
    if (base.size() >= jbg.size() && base.compare(base.size() - jbg.size(), jbg.size(), jbg) == 0)
        base.resize(base.size() - jbg.size());
    return base + kPart;
}

std::string pidRecordPath(const std::string &dir, const std::string &jobId)
{
    return dir + jobId + "-" + kPidName;
}

bool isJobFileName(const std::string &name, const std::string &jobId)
{
    std::string tail;
    return tailOfJob(name, jobId, tail) && (tail == kPidName || isPlaneTail(tail, {kFinished, kPart}));
}

bool isPlaneFileName(const std::string &name, const std::string &jobId)
{
    std::string tail;
    return tailOfJob(name, jobId, tail) && isPlaneTail(tail, {kFinished});
}

namespace {

int removeMatching(const std::string &dir, const std::string &jobId, bool planesOnly)
{
    // Names are collected first and unlinked only after closedir, so the directory does not change
    // while readdir walks it.
    std::vector<std::string> doomed;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) {
            std::string tail;
            // In planes-only mode, half-written ".part" planes count as well, but the process
            // record does not.
            const bool plane = tailOfJob(e->d_name, jobId, tail) && isPlaneTail(tail, {kFinished, kPart});
            if (planesOnly ? plane : isJobFileName(e->d_name, jobId))
                doomed.push_back(e->d_name);
        }
        closedir(d);
    }
    std::string base = dir;
    // Unlike the path builders, which append straight to `dir`, this accepts a directory without
    // its trailing slash.
    if (!base.empty() && base.back() != '/')
        base += '/';
    int removed = 0;
    // A name that could not be unlinked is skipped and not counted.
    for (const std::string &name : doomed)
        if (unlink((base + name).c_str()) == 0)
            ++removed;
    return removed;
}

}  // namespace

int removeJobFiles(const std::string &dir, const std::string &jobId)
{
    return removeMatching(dir, jobId, false);
}

int removePlaneFiles(const std::string &dir, const std::string &jobId)
{
    return removeMatching(dir, jobId, true);
}

}  // namespace jobfiles
