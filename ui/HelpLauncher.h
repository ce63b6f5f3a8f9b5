#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The program's two help documents.
inline constexpr const char* ProgramHelpFile = "Sondrix.chm";
inline constexpr const char* ProtocolHelpFile = "MERVA_prot_HL_r.chm";

// Hands a help document to the desktop's registered viewer. The document is looked for in the
// current folder first, then beside the program, since the program is often started from
// elsewhere.
class HelpLauncher {
public:
    using Opener = std::function<bool(const QUrl&)>;

    // opener defaults to QDesktopServices::openUrl.
    explicit HelpLauncher(QString programDir, Opener opener = {});

    // The full path of the document, or an empty text when it is in neither folder.
    QString Locate(const QString& fileName) const;

    // Opens the document; when it cannot be found or opened and report is set, shows
    // "Не найден файл " followed by the bare name. Returns whether the viewer took it.
    bool Open(QWidget* owner, const QString& fileName, bool report) const;

private:
    QString programDir_;
    Opener opener_;
};
