/*
 * Tests InstanceLock on a settings folder: a second lock on a held folder is refused and reports
 * the holder's pid, a lock file left behind by an exited process can be taken again, and a folder
 * where no lock file can be made yields Unlockable.
 */
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include "station/InstanceLock.h"

using namespace station;

// One Sondrix per settings folder.
class InstanceLockTest : public QObject {
    Q_OBJECT

private slots:
    void aSecondLockOnTheFolderIsRefusedAndNamesTheHolder() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        InstanceLock first(folder.path());
        QCOMPARE(first.TryLock(), InstanceLock::Result::Locked);
        InstanceLock second(folder.path());
        // Both locks live in this one process, so the expected holder is this process's own pid.
        QCOMPARE(second.TryLock(), InstanceLock::Result::HeldByOther);
        QCOMPARE(second.HolderPid(), qint64(::getpid()));
    }

    void aLockLeftByAKilledProcessIsTakenOver() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The child leaves through _exit, which runs no destructors, so its lock is never given
        // back.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Takes the lock and dies without giving it back, as a killed program does.
            InstanceLock lock(folder.path());
            ::_exit(lock.TryLock() == InstanceLock::Result::Locked ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The lock file still exists, so the Locked result below is a takeover, not a fresh lock.
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("Sondrix.lock"))));

        InstanceLock lock(folder.path());
        QCOMPARE(lock.TryLock(), InstanceLock::Result::Locked);
    }

    void aFolderThatTakesNoLockFileIsNotRefused() {
        InstanceLock lock(QStringLiteral("/nonexistent-folder-of-sondrix"));
        QCOMPARE(lock.TryLock(), InstanceLock::Result::Unlockable);
    }
};

QTEST_GUILESS_MAIN(InstanceLockTest)
#include "InstanceLockTest.moc"
