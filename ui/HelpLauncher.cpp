/*
 * Finds a help document as a CHM file or as HTML pages and hands it to the desktop. Folders fixes
 * the search order, Locate and LocatePages walk it, and Open tries the CHM first and the pages
 * second. Each is tried only after a desktop check says something can show it. The checks and the
 * opener are functions held by the launcher; by default they are xdg-mime queries, a PATH search
 * and QDesktopServices, and SetDesktopChecks replaces the checks. Each Open searches the folders
 * and asks the desktop again.
 */
#include "ui/HelpLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

#include "ui/Messages.h"
#include "ui/OperatorTexts.h"

using namespace config;
using namespace serial;
using namespace station;

namespace ui {

// help/CMakeLists.txt gives both from the install layout; these are the usual ones.
#ifndef SONDRIX_DOC_FROM_PROGRAM
#define SONDRIX_DOC_FROM_PROGRAM "../../share/doc/sondrix"
#endif
#ifndef SONDRIX_DOC_FOLDERS
// Several absolute folders may be given, separated by colons; InstalledDocFolders splits them.
#define SONDRIX_DOC_FOLDERS "/usr/share/doc/sondrix"
#endif

namespace {

// Also asked by name when the file's extension maps to a type that does not inherit this one.
constexpr const char* ChmMimeType = "application/vnd.ms-htmlhelp";
// xdg-mime only reads a few files; a desktop that hangs it must not hang F1 for long.
constexpr int DesktopQueryMs = 2000;

// The graphical browsers that xdg-open tries when the desktop names none.
constexpr const char* XdgOpenBrowsers[] = {
    "x-www-browser", "firefox",   "iceweasel", "seamonkey",        "mozilla",
    "epiphany",      "konqueror", "chromium",  "chromium-browser", "google-chrome"};

// Returns empty when the path is missing or names a folder; relative may hold subfolders, as in
// html/guide/index.html.
QString FileIn(const QString& folder, const QString& relative) {
    const QFileInfo file(QDir(folder), relative);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

// Whether xdg-mime names a default application for the MIME type.
bool HasDefaultApplication(const QString& mimeType) {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // On a timeout the child is killed and reaped before QProcess goes out of scope, and the
    // answer is no application. An xdg-mime that cannot start also makes waitForFinished return
    // false.
    if (!query.waitForFinished(DesktopQueryMs)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    // Only a normal exit with code 0 and non-blank output counts as a named application.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

HelpLauncher::HelpLauncher(QString programDir, Opener opener, ChmViewerCheck chmViewer,
                           BrowserCheck browser)
    : programDir_(std::move(programDir)),
      docFolders_(InstalledDocFolders(programDir_)),
      opener_(std::move(opener)) {
    // An empty opener falls back to the desktop, whose result only says a handler was started;
    // that is why Open asks the checks first.
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    SetDesktopChecks(std::move(chmViewer), std::move(browser));
}

void HelpLauncher::SetDesktopChecks(ChmViewerCheck chmViewer, BrowserCheck browser) {
    // Each check is replaced on its own, so one can be fixed while the other still asks the
    // desktop.
    chmViewer_ = chmViewer ? std::move(chmViewer) : ChmViewerCheck(DesktopHasChmViewer);
    browser_ = browser ? std::move(browser) : BrowserCheck(DesktopHasBrowser);
}

QStringList HelpLauncher::Folders() const {
    // Built on each call, so a change of the current folder between calls changes the first place
    // looked.
    return QStringList{QDir::currentPath(), programDir_} + docFolders_;
}

QString HelpLauncher::Locate(const QString& fileName) const {
    for (const QString& folder : Folders()) {
        if (QString path = FileIn(folder, fileName); !path.isEmpty()) return path;
    }
    return {};
}

QString HelpLauncher::LocatePages(const QString& fileName) const {
    const QString pages = PagesOf(fileName);
    for (const QString& folder : Folders()) {
        if (QString path = FileIn(folder, pages); !path.isEmpty()) return path;
    }
    return {};
}

bool HelpLauncher::Open(QWidget* owner, const QString& fileName, bool report) const {
    const QString chm = Locate(fileName);
    // Short-circuit: the viewer is checked only when a CHM was found, and the opener runs only
    // when the check passed.
    bool opened = !chm.isEmpty() && chmViewer_(chm) && opener_(QUrl::fromLocalFile(chm));
    if (!opened) {
        const QString pages = LocatePages(fileName);
        // Also reached when a viewer exists but the opener failed on the CHM.
        opened = !pages.isEmpty() && browser_() && opener_(QUrl::fromLocalFile(pages));
    }
    // The message names the requested file even when it was the pages or a browser that was
    // missing.
    if (!opened && report) ShowMessage(owner, HelpFileMissingText(fileName));
    return opened;
}

QString HelpLauncher::PagesOf(const QString& fileName) {
    QString document = QFileInfo(fileName).completeBaseName();
    // The two known documents get fixed page folders. Any other name uses its complete base name,
    // for example Notes.chm gives html/Notes/index.html and a.b.chm gives html/a.b/index.html.
    if (fileName == QLatin1String(ProgramHelpFile)) document = QStringLiteral("guide");
    if (fileName == QLatin1String(ProtocolHelpFile)) document = QStringLiteral("protocol");
    return QStringLiteral("html/%1/index.html").arg(document);
}

QStringList HelpLauncher::InstalledDocFolders(const QString& programDir) {
    QStringList folders{QDir::cleanPath(
        QDir(programDir).absoluteFilePath(QStringLiteral(SONDRIX_DOC_FROM_PROGRAM)))};
    // Empty parts are skipped, so a trailing colon adds no folder.
    folders += QStringLiteral(SONDRIX_DOC_FOLDERS).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Drops a folder that the relative path already resolves to, keeping its first place.
    folders.removeDuplicates();
    return folders;
}

bool HelpLauncher::DesktopHasChmViewer(const QString& path) {
    QMimeDatabase mime;
    QMimeType type = mime.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.inherits(QLatin1String(ChmMimeType))) type = mime.mimeTypeForName(ChmMimeType);
    QStringList names{QLatin1String(ChmMimeType)};
    // The desktop may register the viewer under any alias, so all are asked. When the type is
    // unknown, only the fixed name is asked.
    if (type.isValid()) names = QStringList{type.name()} + type.aliases();
    // Stops at the first name that has a default, so later names cause no further xdg-mime calls.
    return std::any_of(names.begin(), names.end(), HasDefaultApplication);
}

bool HelpLauncher::DesktopHasBrowser() {
    // A non-empty BROWSER counts without checking that it names a program.
    if (!qEnvironmentVariableIsEmpty("BROWSER") ||
        HasDefaultApplication(QStringLiteral("text/html")))
        return true;
    for (const char* browser : XdgOpenBrowsers) {
        // Only a PATH search; no browser is started here.
        if (!QStandardPaths::findExecutable(QLatin1String(browser)).isEmpty()) return true;
    }
    return false;
}

}  // namespace ui
