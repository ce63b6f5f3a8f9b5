#include "ui/HelpLauncher.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

#include "ui/Messages.h"

HelpLauncher::HelpLauncher(QString programDir, Opener opener)
    : programDir_(std::move(programDir)), opener_(std::move(opener)) {
    if (!opener_) opener_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QString HelpLauncher::Locate(const QString& fileName) const {
    for (const QString& folder : {QDir::currentPath(), programDir_}) {
        const QFileInfo file(QDir(folder), fileName);
        if (file.isFile()) return file.absoluteFilePath();
    }
    return {};
}

bool HelpLauncher::Open(QWidget* owner, const QString& fileName, bool report) const {
    const QString path = Locate(fileName);
    const bool opened = !path.isEmpty() && opener_(QUrl::fromLocalFile(path));
    if (!opened && report) ShowMessage(owner, QStringLiteral("Не найден файл ") + fileName);
    return opened;
}
