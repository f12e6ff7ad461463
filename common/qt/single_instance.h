// One running instance per user of a Qt program.
//
// The guard takes a lock file named after the program in the user's runtime
// directory ($XDG_RUNTIME_DIR, or Qt's per-user fallback).  The first
// instance holds the lock for its whole life; a second start finds it held
// and ends at once.  A lock left behind by an instance that crashed is stale
// (its process is gone) and is taken over.  Works before or after the
// application object exists, whatever kind it is (QCoreApplication,
// QApplication).
#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace morv {

class SingleInstance {
public:
    // `appId` names the program ("statemonitor", "printsetup").
    explicit SingleInstance(const QString &appId);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when another instance of the program runs for this user.
    bool isRunning() const { return !owner_; }
    QString lockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool owner_ = false;
};

}  // namespace morv
