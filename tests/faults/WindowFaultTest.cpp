#include <QDir>
#include <QFile>
#include <QStatusBar>

#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <random>

#include "MainWindowFixture.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// The whole program's answer to faults around it: a serial device that goes away and comes back,
// a settings file or folder it may not write, and a damaged settings file.
class WindowFaultTest : public MainWindowFixture {
    Q_OBJECT

    const std::string Status = Frame("@000C00");
    const std::string Busy = Frame("@000C028403");
    const std::string Idle = Frame("@000C020007");
    const QByteArray OldIni =
        QByteArrayLiteral("; the operator's own line\n[COM CONFIG]\nComPort=1\n");

    static double CpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    bool IsStatusReply(const std::string& reply) const { return reply == Busy || reply == Idle; }

    void ClickStatusBar() { QTest::mouseClick(Find<QStatusBar>("sStatusBar1"), Qt::LeftButton); }

    QByteArray IniBytes() const {
        QFile file(folder->FilePath(QStringLiteral("Sondrix.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void WriteIniBytes(const QByteArray& bytes) const {
        QFile file(folder->FilePath(QStringLiteral("Sondrix.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Closes the window; a failed save must have said so, named the file and kept it as it was.
    void ExpectRefusedSaveOnClose() {
        form->close();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].contains(folder->FilePath(QStringLiteral("Sondrix.ini"))),
                 qPrintable(messages[0]));
        QCOMPARE(IniBytes(), OldIni);
    }

private slots:
    void cleanup() { Stop(); }

    void deviceRemovedWhileOpenCostsNothingAndReconnects() {
        Start();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        QVERIFY(IsStatusReply(host->Ask(Status)));

        // The adapter is pulled out: its device closes and its name goes.
        host.reset();
        QVERIFY(folder->UnmapPort(1));
        const double before = CpuSeconds();
        QTest::qWait(2000);
        const double used = CpuSeconds() - before;
        QVERIFY2(used < 0.1, qPrintable(QStringLiteral("%1 s of processor time in 2 s").arg(used)));

        // Plugged in again; the operator disconnects and connects with the status bar.
        host = std::make_unique<PtyHost>();
        QVERIFY(folder->MapPort(1, host->SlavePath()));
        if (form->Connected()) ClickStatusBar();
        QVERIFY(!form->Connected());
        ClickStatusBar();
        QVERIFY(form->Connected());
        QVERIFY(station->Link().IsOpen());
        QVERIFY(IsStatusReply(host->Ask(Status)));
    }

    void writeProtectedFileIsKeptAndReported() {
        Prepare();
        WriteIniBytes(OldIni);
        StartWindow();
        const QString ini = folder->FilePath(QStringLiteral("Sondrix.ini"));
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        ExpectRefusedSaveOnClose();
    }

    // A folder the user may not write to holds a Sondrix.ini the user may: the save writes the
    // file in place, and says nothing.
    void writeProtectedFolderIsSavedInPlace() {
        Prepare();
        WriteIniBytes(OldIni);
        StartWindow();
        state->Tanks[0].Hsens = 23456;
        const QByteArray path = QFile::encodeName(folder->Path());
        const QByteArray ini = QFile::encodeName(folder->FilePath(QStringLiteral("Sondrix.ini")));
        QVERIFY(::chmod(path.constData(), 0555) == 0);
        // Root writes into any folder, so the save runs as an ordinary user who owns the file:
        // only the folder can stop it.
        const bool root = ::geteuid() == 0;
        const passwd* nobody = root ? ::getpwnam("nobody") : nullptr;
        if (root && !nobody) QSKIP("no ordinary user to save as");
        if (root) {
            QVERIFY(::chown(ini.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
            QVERIFY(::setegid(nobody->pw_gid) == 0 && ::seteuid(nobody->pw_uid) == 0);
        }
        struct stat before {};
        QVERIFY(::stat(ini.constData(), &before) == 0);
        form->close();
        if (root) QVERIFY(::seteuid(0) == 0 && ::setegid(0) == 0);
        QVERIFY(::chmod(path.constData(), 0700) == 0);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        struct stat after {};
        QVERIFY(::stat(ini.constData(), &after) == 0);
        QCOMPARE(after.st_ino, before.st_ino);
        const QByteArray saved = IniBytes();
        QVERIFY2(saved.startsWith(OldIni), saved.left(200).constData());
        QVERIFY(saved.contains("\n[TANK1]\n") && saved.contains("\nHsens=23456\n"));
        QCOMPARE(QDir(folder->Path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Sondrix.ini")});
    }

    void damagedSettingsStartWithDefaults() {
        Prepare();
        std::mt19937 random(17);
        QByteArray damaged(64 * 1024, '\0');
        for (char& c : damaged)
            c = static_cast<char>(random());
        damaged +=
            "\n[COM CONFIG]\nComPort=\n" + QByteArray(1024 * 1024, 'x') + "\n[TANK1]\nHoil=\n";
        WriteIniBytes(damaged);
        StartWindow();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        QCOMPARE(Text("PortField"), QStringLiteral("COM1"));
        QCOMPARE(state->MeasurementSettings.ConvertTime, 3000);
        station->HostDispatcher().Timer1Timer();
        QCOMPARE(host->Ask(Status), Idle);
        QCOMPARE(host->Ask(Frame("@000400")), Frame("@00040400000000"));
    }
};

QTEST_MAIN(WindowFaultTest)
#include "WindowFaultTest.moc"
