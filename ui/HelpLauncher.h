#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

namespace ui {

// The program's two help documents.
inline constexpr const char* ProgramHelpFile = "Sondrix.chm";
inline constexpr const char* ProtocolHelpFile = "MERVA_prot_HL_r.chm";

// Opens a help document. Each document exists as a CHM file and as HTML pages
// (html/guide/index.html for Sondrix.chm, html/protocol/index.html for MERVA_prot_HL_r.chm).
// Both are looked for in the current folder first, then beside the program, since the program
// is often started from elsewhere, then in the doc folders of an installation, since the
// launcher runs a per-user copy of the program beside which there are none.
//
// The CHM file goes to the desktop's viewer when one is registered for its type; otherwise (no
// viewer, or the viewer failed) the pages go to the default browser. The desktop is asked first
// whether it has either, because handing it a file starts xdg-open, which counts as success
// whether or not anything can show the file.
class HelpLauncher {
public:
    using Opener = std::function<bool(const QUrl&)>;
    // Whether the desktop has a viewer registered for the CHM file at path.
    using ChmViewerCheck = std::function<bool(const QString& path)>;
    // Whether the desktop has a browser for the pages.
    using BrowserCheck = std::function<bool()>;

    // opener defaults to QDesktopServices::openUrl, chmViewer to DesktopHasChmViewer, browser to
    // DesktopHasBrowser, the doc folders to InstalledDocFolders(programDir).
    explicit HelpLauncher(QString programDir, Opener opener = {}, ChmViewerCheck chmViewer = {},
                          BrowserCheck browser = {});

    // Stand-ins for the desktop's answers; an empty one asks the desktop again.
    void SetDesktopChecks(ChmViewerCheck chmViewer, BrowserCheck browser);
    void SetDocFolders(QStringList folders) { docFolders_ = std::move(folders); }

    // The folders looked in, in order: current, the program's, the doc folders.
    QStringList Folders() const;

    // The full path of the CHM file, or an empty text when no folder has it.
    QString Locate(const QString& fileName) const;
    // The full path of the document's first page, or an empty text when no folder has it.
    QString LocatePages(const QString& fileName) const;

    // Opens the document; when it cannot be found or opened and report is set, shows
    // "Не найден файл " followed by the bare name. Returns whether something took it.
    bool Open(QWidget* owner, const QString& fileName, bool report) const;

    // The document's pages, relative to a folder: html/guide/index.html and so on.
    static QString PagesOf(const QString& fileName);
    // The doc folders of an installation: seen from a program in libexec/sondrix/, where this
    // build installs it, and the absolute ones this build and the Debian package install to.
    static QStringList InstalledDocFolders(const QString& programDir);
    // Asks the desktop (xdg-mime) for the default application of the CHM type and its aliases.
    static bool DesktopHasChmViewer(const QString& path);
    // $BROWSER, the desktop's default application for HTML, or one of the browsers that
    // xdg-open tries on its own.
    static bool DesktopHasBrowser();

private:
    QString programDir_;
    QStringList docFolders_;
    Opener opener_;
    ChmViewerCheck chmViewer_;
    BrowserCheck browser_;
};

}  // namespace ui
