// qzpdouble_cancel_job PRINTFILES_DIR JOB_ID
//
// Run by the filter when a job is cancelled: stops the job's raster
// converter if it still runs, takes it off the running marker, removes the
// job's leftover page files and a hand-off channel left behind, and exits 0.
// It touches nothing of other jobs.  It works only in the package's
// print-files directory: a text that is not a job id (job_id.h), or another
// directory, is refused with exit status 2 (the filter does not look at the
// status; a person who runs the program by hand learns that nothing was
// done).
#include "job_id.h"
#include "jobfiles.h"
#include "leftover_channel.h"
#include "paths.h"
#include "process_record.h"
#include "running_marker.h"
#include "stop_process.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr const char *kTag = "[qzpdouble_cancel_job]";
// The converter ends within milliseconds of SIGTERM; a second is plenty
// before it is killed.
constexpr int kGraceMillis = 1000;

bool sameDirectory(const std::string &a, const std::string &b)
{
    char ra[PATH_MAX];
    char rb[PATH_MAX];
    return realpath(a.c_str(), ra) && realpath(b.c_str(), rb) && std::string(ra) == rb;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PRINTFILES_DIR JOB_ID\n", argv[0]);
        return 2;
    }
    const std::string given = argv[1];
    const std::string jobId = argv[2];
    const std::optional<int> jobKey = morv::parseJobId(jobId);
    if (!jobKey) {
        std::fprintf(stderr, "DEBUG: %s job id \"%s\" is not a job id, nothing done\n", kTag, jobId.c_str());
        return 2;
    }
    const std::string dir = morv::printFilesDir();
    if (!sameDirectory(given, dir)) {
        std::fprintf(stderr, "DEBUG: %s \"%s\" is not the print-files directory %s, nothing done\n",
                     kTag, given.c_str(), dir.c_str());
        return 2;
    }

    if (const auto converter = jobfiles::readRecord(jobfiles::pidRecordPath(dir, jobId))) {
        if (!canceljob::stopProcess(*converter, kGraceMillis))
            std::fprintf(stderr, "DEBUG: %s converter %d of job %s did not stop\n", kTag,
                         static_cast<int>(converter->pid), jobId.c_str());
    }
    jobfiles::leaveMarkerJob(dir, jobId);
    const int files = jobfiles::removeJobFiles(dir, jobId);
    const int objects = channel::removeLeftover(static_cast<key_t>(*jobKey));
    std::fprintf(stderr, "DEBUG: %s job %s: %d file(s) and %d channel object(s) removed\n", kTag,
                 jobId.c_str(), files, objects);
    return 0;
}
