// Names of a job's files in the print-files directory, which the converter
// writes, the filter reads and the cancel program cleans up, and the clean-up
// of a job's leftovers.  (The converter's process record is
// process_record.h, the shared running marker running_marker.h.)
//
//   <jobid>-outredelsejbg<page>.jbg   black plane of a page
//   <jobid>-outredjbg<page>.jbg       red plane of a page
//   <jobid>-outredelsejbg<page>.part  a plane while it is being written
//   <jobid>-outredjbg<page>.part      (renamed to .jbg once complete)
//   <jobid>-converter.pid             process record of the job's converter
//
// Only the finished planes carry ".jbg": the filter counts the directory's
// plane files of a job, and a half-written plane must not be counted.  Job
// ids follow the one rule of job_id.h.
#pragma once

#include <string>

namespace jobfiles {

std::string blackPlanePath(const std::string &dir, const std::string &jobId, int page);
std::string redPlanePath(const std::string &dir, const std::string &jobId, int page);
// The name a plane is written under before it is renamed to `planePath`.
std::string partPath(const std::string &planePath);
std::string pidRecordPath(const std::string &dir, const std::string &jobId);

// True for exactly the names listed above for this job id (job 5 does not
// own the files of job 57).
bool isJobFileName(const std::string &name, const std::string &jobId);

// True for the finished plane files of this job only (black or red, ".jbg"):
// the files that the filter waits for.
bool isPlaneFileName(const std::string &name, const std::string &jobId);

// Removes every file of the job from `dir`; result: the number removed.
int removeJobFiles(const std::string &dir, const std::string &jobId);
// Removes the job's plane files only, finished and half-written ones (the
// process record stays for the cancel program); result: the number removed.
int removePlaneFiles(const std::string &dir, const std::string &jobId);

}  // namespace jobfiles
