#pragma once

#include <QLockFile>
#include <QString>

namespace station {

// One Sondrix per settings folder: a second one would run without its port and, on exit,
// overwrite the first one's Sondrix.ini. The lock is a file beside the settings; one left by a
// process that is gone is taken over.
class InstanceLock {
public:
    enum class Result {
        Locked,       // this process holds the folder
        HeldByOther,  // another live process does; HolderPid() names it
        Unlockable,   // the folder takes no lock file (read-only): nothing can be checked
    };

    explicit InstanceLock(const QString& settingsDir);

    Result TryLock();
    qint64 HolderPid() const { return holderPid_; }
    QString LockPath() const { return path_; }

private:
    QString path_;
    QLockFile file_;
    qint64 holderPid_ = 0;
};

}  // namespace station
