#include "ui/HelpLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>

#include "ui/Messages.h"

// help/CMakeLists.txt gives both from the install layout; these are the usual ones.
#ifndef SONDRIX_DOC_FROM_PROGRAM
#define SONDRIX_DOC_FROM_PROGRAM "../../share/doc/sondrix"
#endif
#ifndef SONDRIX_DOC_FOLDERS
#define SONDRIX_DOC_FOLDERS "/usr/share/doc/sondrix"
#endif

namespace {

constexpr const char* ChmMimeType = "application/vnd.ms-htmlhelp";
// xdg-mime only reads a few files; a desktop that hangs it must not hang F1 for long.
constexpr int DesktopQueryMs = 2000;

QString FileIn(const QString& folder, const QString& relative) {
    const QFileInfo file(QDir(folder), relative);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

}  // namespace

HelpLauncher::HelpLauncher(QString programDir, Opener opener, ChmViewerCheck chmViewer)
    : programDir_(std::move(programDir)),
      docFolders_(InstalledDocFolders(programDir_)),
      opener_(std::move(opener)),
      chmViewer_(std::move(chmViewer)) {
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!chmViewer_) chmViewer_ = DesktopHasChmViewer;
}

QStringList HelpLauncher::Folders() const {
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
    const bool viewer = !chm.isEmpty() && chmViewer_(chm);
    bool opened = viewer && opener_(QUrl::fromLocalFile(chm));
    if (!opened) {
        const QString pages = LocatePages(fileName);
        opened = !pages.isEmpty() && opener_(QUrl::fromLocalFile(pages));
    }
    if (!opened && !chm.isEmpty() && !viewer) opened = opener_(QUrl::fromLocalFile(chm));
    if (!opened && report) ShowMessage(owner, QStringLiteral("Не найден файл ") + fileName);
    return opened;
}

QString HelpLauncher::PagesOf(const QString& fileName) {
    QString document = QFileInfo(fileName).completeBaseName();
    if (fileName == QLatin1String(ProgramHelpFile)) document = QStringLiteral("guide");
    if (fileName == QLatin1String(ProtocolHelpFile)) document = QStringLiteral("protocol");
    return QStringLiteral("html/%1/index.html").arg(document);
}

QStringList HelpLauncher::InstalledDocFolders(const QString& programDir) {
    QStringList folders{QDir::cleanPath(
        QDir(programDir).absoluteFilePath(QStringLiteral(SONDRIX_DOC_FROM_PROGRAM)))};
    folders += QStringLiteral(SONDRIX_DOC_FOLDERS).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.removeDuplicates();
    return folders;
}

bool HelpLauncher::DesktopHasChmViewer(const QString& path) {
    QMimeDatabase mime;
    QMimeType type = mime.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (!type.inherits(QLatin1String(ChmMimeType))) type = mime.mimeTypeForName(ChmMimeType);
    QStringList names{QLatin1String(ChmMimeType)};
    if (type.isValid()) names = QStringList{type.name()} + type.aliases();
    for (const QString& name : names) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), name});
        if (!query.waitForFinished(DesktopQueryMs)) {
            query.kill();
            query.waitForFinished();
            continue;
        }
        if (query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
            !query.readAllStandardOutput().trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}
