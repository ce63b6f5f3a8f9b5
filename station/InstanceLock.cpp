#include "station/InstanceLock.h"

#include <QDir>

namespace station {

namespace {

QString LockPathIn(const QString& settingsDir) {
    return QDir(settingsDir).filePath(QStringLiteral("Sondrix.lock"));
}

}  // namespace

InstanceLock::InstanceLock(const QString& settingsDir)
    : path_(LockPathIn(settingsDir)), file_(path_) {
    // A running instance holds its lock for days: only a holder that is gone makes it stale,
    // never the lock's age.
    file_.setStaleLockTime(0);
}

InstanceLock::Result InstanceLock::TryLock() {
    if (file_.tryLock(0)) return Result::Locked;
    if (file_.error() == QLockFile::LockFailedError) {
        QString host;
        QString application;
        file_.getLockInfo(&holderPid_, &host, &application);
        return Result::HeldByOther;
    }
    return Result::Unlockable;
}

}  // namespace station
