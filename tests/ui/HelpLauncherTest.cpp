/*
 * Tests how HelpLauncher finds a help document across the current folder, the program folder and
 * installed doc folders, and how it chooses between the CHM viewer and the HTML pages. Each test
 * builds a launcher over three temporary folders with lambdas for opening a URL, checking for a
 * viewer and checking for a browser. The lambdas record their arguments in member lists and answer
 * from member flags, which init resets before every test. The static desktop checks run against
 * shell scripts placed alone on PATH.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramFolder.h"
#include "ui/HelpLauncher.h"
#include "ui/Messages.h"

using namespace ui;

// Where F1 and Shift+F1 find the help documents and how each is opened. No viewer is ever
// started: the desktop is a seam that records what it is handed.
class HelpLauncherTest : public QObject {
    Q_OBJECT

    QStringList messages;
    QStringList opened;      // local paths handed to the desktop
    // A refused path is still appended to opened, so a test sees every attempt in order.
    QStringList refused;     // paths the desktop is to fail on
    bool viewer = false;     // whether a CHM viewer is registered
    bool browser = true;     // whether there is a browser for the pages
    QStringList viewerAsks;  // paths the viewer check was asked about

    // Three folders: the current one, the program's and an installed doc folder.
    QTemporaryDir current;
    QTemporaryDir program;
    QTemporaryDir doc;
    // Made in init over the emptied current folder and reset in cleanup, so each test gets a new
    // one.
    std::unique_ptr<CurrentFolder> inCurrent;

    // The lambdas capture this, so the flags and lists are read at each Open call, not when the
    // launcher is built; a flag changed between two calls on one launcher takes effect.
    HelpLauncher Launcher() {
        HelpLauncher help(
            program.path(),
            [this](const QUrl& url) {
                opened << url.toLocalFile();
                return !refused.contains(url.toLocalFile());
            },
            [this](const QString& path) {
                viewerAsks << path;
                return viewer;
            },
            [this] { return browser; });
        help.SetDocFolders({doc.path()});
        return help;
    }

    // Any name other than current or program means the doc folder.
    QString Folder(const QString& name) const {
        if (name == "current") return current.path();
        if (name == "program") return program.path();
        return doc.path();
    }

    // A shell script standing in for a desktop program; an xdg-mime only answers "query default".
    static void WriteScript(const QString& folder, const QString& name, const QString& body) {
        QFile script(QDir(folder).filePath(name));
        if (!script.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(name));
        QString text = QStringLiteral("#!/bin/sh\n");
        // This first line exits 1 unless the first two arguments are query default, so $3 in a
        // body is the MIME type asked about.
        if (name == "xdg-mime")
            text += QStringLiteral("[ \"$1 $2\" = \"query default\" ] || exit 1\n");
        script.write((text + body + "\n").toUtf8());
        script.close();
        // Owner read and execute only; the script is no longer writable afterwards.
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }

    // Creates an empty file with any missing parent folders and returns its full path; QFile
    // closes it on leaving scope.
    static QString Put(const QString& folder, const QString& relative) {
        const QString path = QDir(folder).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase() {
        // Set once for the whole run; init clears what it collected before each test.
        SetMessageHook([this](const QString& text) { messages << text; });
    }

    void init() {
        // Empties each folder but keeps its path, since the QTemporaryDir members live as long as
        // the test object.
        for (QTemporaryDir* dir : {&current, &program, &doc}) {
            QVERIFY(QDir(dir->path()).removeRecursively());
            QVERIFY(QDir().mkpath(dir->path()));
        }
        inCurrent = std::make_unique<CurrentFolder>(current.path());
        messages.clear();
        opened.clear();
        refused.clear();
        viewerAsks.clear();
        // Each test starts with a registered viewer and a browser and clears a flag before calling
        // Open when it needs otherwise.
        viewer = true;
        browser = true;
    }

    void cleanup() { inCurrent.reset(); }

    // holders names the folders given both files; expected names the folder whose copies must be
    // opened.
    void lookupOrder_data() {
        QTest::addColumn<QStringList>("holders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("current only") << QStringList{"current"} << "current";
        QTest::newRow("program only") << QStringList{"program"} << "program";
        QTest::newRow("doc folder only") << QStringList{"doc"} << "doc";
        QTest::newRow("current before program") << QStringList{"program", "current"} << "current";
        QTest::newRow("program before doc folder") << QStringList{"doc", "program"} << "program";
        QTest::newRow("all three") << QStringList{"doc", "program", "current"} << "current";
    }

    // The same order holds for the CHM file and for the pages.
    void lookupOrder() {
        QFETCH(QStringList, holders);
        QFETCH(QString, expected);
        for (const QString& holder : holders) {
            Put(Folder(holder), "Sondrix.chm");
            Put(Folder(holder), "html/protocol/index.html");
        }
        const HelpLauncher help = Launcher();
        // With the viewer on, the Sondrix.chm copy from the first folder in the order goes to the
        // desktop.
        QVERIFY(help.Open(nullptr, "Sondrix.chm", true));
        viewer = false;
        // No MERVA_prot_HL_r.chm exists, so this call opens the protocol pages, found in the same
        // folder as the CHM.
        QVERIFY(help.Open(nullptr, "MERVA_prot_HL_r.chm", true));
        QCOMPARE(opened,
                 (QStringList{QDir(Folder(expected)).filePath("Sondrix.chm"),
                              QDir(Folder(expected)).filePath("html/protocol/index.html")}));
        // The viewer was asked once, for the CHM found; the second call had no CHM to ask about.
        QCOMPARE(viewerAsks, QStringList{opened.first()});
        QVERIFY(messages.isEmpty());
    }

    void aRegisteredViewerGetsTheChmFile() {
        const QString chm = Put(program.path(), "MERVA_prot_HL_r.chm");
        Put(program.path(), "html/protocol/index.html");
        QVERIFY(Launcher().Open(nullptr, "MERVA_prot_HL_r.chm", true));
        QCOMPARE(opened, QStringList{chm});
    }

    void withoutViewerThePagesOpenInTheBrowser() {
        viewer = false;
        const QString chm = Put(current.path(), "Sondrix.chm");
        const QString pages = Put(doc.path(), "html/guide/index.html");
        QVERIFY(Launcher().Open(nullptr, "Sondrix.chm", true));
        QCOMPARE(viewerAsks, QStringList{chm});
        QCOMPARE(opened, QStringList{pages});
    }

    void aViewerThatFailsLeavesItToThePages() {
        const QString chm = Put(program.path(), "Sondrix.chm");
        const QString pages = Put(program.path(), "html/guide/index.html");
        // The desktop fails on the CHM, so the launcher goes on to the pages and reports nothing.
        refused << chm;
        QVERIFY(Launcher().Open(nullptr, "Sondrix.chm", true));
        QCOMPARE(opened, (QStringList{chm, pages}));
        QVERIFY(messages.isEmpty());
    }

    // A build without chmcmd has the pages only.
    void pagesAloneOpen() {
        const QString pages = Put(program.path(), "html/protocol/index.html");
        QVERIFY(Launcher().Open(nullptr, "MERVA_prot_HL_r.chm", true));
        QCOMPARE(opened, QStringList{pages});
        // With no CHM file found, the viewer check is never asked.
        QVERIFY(viewerAsks.isEmpty());
    }

    // Handed a file it has no viewer for, the desktop would report success and show nothing.
    void aChmFileWithoutViewerIsReported() {
        viewer = false;
        Put(program.path(), "Sondrix.chm");
        // With no pages either, Open fails and the bare name is reported.
        QVERIFY(!Launcher().Open(nullptr, "Sondrix.chm", true));
        QVERIFY(opened.isEmpty());
        QCOMPARE(messages, QStringList{"Не найден файл Sondrix.chm"});
    }

    void pagesWithoutBrowserAreReported() {
        viewer = false;
        browser = false;
        Put(program.path(), "Sondrix.chm");
        Put(program.path(), "html/guide/index.html");
        // The pages exist but are not handed over while no browser is found.
        QVERIFY(!Launcher().Open(nullptr, "Sondrix.chm", true));
        QVERIFY(opened.isEmpty());
        QCOMPARE(messages, QStringList{"Не найден файл Sondrix.chm"});
    }

    void whenNothingOpensTheBareNameIsReported() {
        const QString chm = Put(program.path(), "MERVA_prot_HL_r.chm");
        const QString pages = Put(doc.path(), "html/protocol/index.html");
        refused << chm << pages;
        const HelpLauncher help = Launcher();
        // Both the CHM and the pages are tried, in that order, and one message results.
        QVERIFY(!help.Open(nullptr, "MERVA_prot_HL_r.chm", true));
        QCOMPARE(messages, QStringList{"Не найден файл MERVA_prot_HL_r.chm"});
        QCOMPARE(opened, (QStringList{chm, pages}));

        viewer = false;
        opened.clear();
        // With the viewer off only the pages are tried, and messages keeps its single entry.
        QVERIFY(!help.Open(nullptr, "MERVA_prot_HL_r.chm", false));  // key 128: no report
        QCOMPARE(opened, QStringList{pages});
        QCOMPARE(messages.size(), 1);

        // Sondrix.chm exists in no folder, so the message names it without a path.
        QVERIFY(!help.Open(nullptr, "Sondrix.chm", true));
        QCOMPARE(messages.last(), QStringLiteral("Не найден файл Sondrix.chm"));
    }

    void eachDocumentHasItsPages() {
        QCOMPARE(HelpLauncher::PagesOf(ProgramHelpFile), QStringLiteral("html/guide/index.html"));
        QCOMPARE(HelpLauncher::PagesOf(ProtocolHelpFile),
                 QStringLiteral("html/protocol/index.html"));
    }

    void installedDocFolders() {
        QStringList folders = HelpLauncher::InstalledDocFolders("/opt/sx/libexec/sondrix");
        // The first doc folder is share/doc/sondrix two levels above the program folder.
        QCOMPARE(folders.first(), QStringLiteral("/opt/sx/share/doc/sondrix"));
        QVERIFY(folders.contains("/usr/share/doc/sondrix"));  // the Debian package's
        // removeDuplicates returns how many it removed, so 0 means each folder appears once.
        QCOMPARE(folders.removeDuplicates(), 0);
        const HelpLauncher help("/opt/sx/libexec/sondrix");
        // The current folder and the program folder come before every doc folder.
        QCOMPARE(help.Folders(),
                 (QStringList{QDir::currentPath(), "/opt/sx/libexec/sondrix"} + folders));
    }

    // The real check asks xdg-mime; here a stand-in on PATH answers for the desktop.
    void theDesktopIsAskedThroughXdgMime_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("expected");
        // The script prints a desktop file only when $3 is the MIME type of its row; either the
        // type or its alias counts.
        QTest::newRow("viewer for the type") << "[ \"$3\" = application/vnd.ms-htmlhelp ] && "
                                                "echo xchm.desktop; exit 0"
                                             << true;
        QTest::newRow("viewer for the alias") << "[ \"$3\" = application/x-chm ] && "
                                                 "echo xchm.desktop; exit 0"
                                              << true;
        QTest::newRow("no default") << "exit 0" << false;
        // A failing exit code means no viewer even though the script printed something.
        QTest::newRow("query fails") << "echo broken; exit 4" << false;
        // An empty answer writes no script, so PATH holds no xdg-mime at all.
        QTest::newRow("no xdg-mime") << "" << false;
    }

    void theDesktopIsAskedThroughXdgMime() {
        QFETCH(QString, answer);
        QFETCH(bool, expected);
        QTemporaryDir bin;
        if (!answer.isEmpty()) WriteScript(bin.path(), "xdg-mime", answer);
        const QByteArray path = qgetenv("PATH");
        // PATH holds only the temporary folder, so no xdg-mime of the system can answer.
        qputenv("PATH", bin.path().toLocal8Bit());
        const bool registered =
            HelpLauncher::DesktopHasChmViewer(Put(program.path(), "Sondrix.chm"));
        // Restored before QCOMPARE, which returns from the function on failure and would leave
        // PATH changed.
        qputenv("PATH", path);
        QCOMPARE(registered, expected);
    }

    // The real check looks at $BROWSER, asks xdg-mime for text/html and looks for the browsers
    // xdg-open would try; here PATH holds only stand-ins.
    void theDesktopIsAskedForABrowser_data() {
        QTest::addColumn<QString>("browserVariable");
        QTest::addColumn<QString>("xdgMime");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("expected");
        // firefox is set in BROWSER but not put on PATH, so the variable alone makes the check
        // pass.
        QTest::newRow("$BROWSER") << "firefox"
                                  << ""
                                  << "" << true;
        QTest::newRow("default for text/html")
            << ""
            << "[ \"$3\" = text/html ] && echo firefox.desktop; exit 0"
            << "" << true;
        // xdg-mime gives no default here, so only the x-www-browser script on PATH can make the
        // check pass.
        QTest::newRow("x-www-browser") << ""
                                       << "exit 0"
                                       << "x-www-browser" << true;
        // No xdg-mime script is written; chromium alone on PATH is found.
        QTest::newRow("chromium") << ""
                                  << ""
                                  << "chromium" << true;
        // xdg-mime answers with nothing and no browser is on PATH, so the check fails.
        QTest::newRow("none") << ""
                              << "exit 0"
                              << "" << false;
    }

    void theDesktopIsAskedForABrowser() {
        QFETCH(QString, browserVariable);
        QFETCH(QString, xdgMime);
        QFETCH(QString, program);
        QFETCH(bool, expected);
        QTemporaryDir bin;
        if (!xdgMime.isEmpty()) WriteScript(bin.path(), "xdg-mime", xdgMime);
        // The browser script only exits 0; what counts is that it is on PATH.
        if (!program.isEmpty()) WriteScript(bin.path(), program, "exit 0");
        const QByteArray path = qgetenv("PATH");
        const QByteArray browserWas = qgetenv("BROWSER");
        qputenv("PATH", bin.path().toLocal8Bit());
        // The rows other than $BROWSER set the variable to an empty value.
        qputenv("BROWSER", browserVariable.toLocal8Bit());
        const bool found = HelpLauncher::DesktopHasBrowser();
        qputenv("PATH", path);
        // Both variables are restored before QCOMPARE, which returns on failure.
        qputenv("BROWSER", browserWas);
        QCOMPARE(found, expected);
    }
};

QTEST_MAIN(HelpLauncherTest)
#include "HelpLauncherTest.moc"
