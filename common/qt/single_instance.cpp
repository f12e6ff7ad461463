#include "single_instance.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace morv {

namespace {

QString runtimeDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

}  // namespace

SingleInstance::SingleInstance(const QString &appId)
{
    // The user id is part of the name as well: the fallback directory may be
    // shared by several users.
    path_ = runtimeDir() + QStringLiteral("/morv-%1-%2.lock").arg(appId).arg(getuid());
    lock_ = std::make_unique<QLockFile>(path_);
    // Never stale while its process lives: an instance may run for weeks.
    lock_->setStaleLockTime(0);
    owner_ = lock_->tryLock(0);
}

SingleInstance::~SingleInstance()
{
    if (owner_)
        lock_->unlock();
}

}  // namespace morv
