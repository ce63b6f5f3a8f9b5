/*
 * Builds a throwaway program folder in a temporary directory, and maps COM port numbers to devices
 * through symlinks under its ports subfolder. It also writes and reads the folder's ini file as
 * UTF-8.
 */
#include "ProgramFolder.h"

#include <QFile>

ProgramFolder::ProgramFolder() {
    // The ports subfolder is made only when the temporary directory was created.
    if (dir_.isValid()) QDir(dir_.path()).mkdir(QStringLiteral("ports"));
}

bool ProgramFolder::MapPort(unsigned port, const QString& device) const {
    // Creates the symlink "ports/comN" pointing at the device; false if the link cannot be made,
    // for instance when it already exists.
    return QFile::link(device, FilePath(QStringLiteral("ports/com%1").arg(port)));
}

bool ProgramFolder::UnmapPort(unsigned port) const {
    return QFile::remove(FilePath(QStringLiteral("ports/com%1").arg(port)));
}

void ProgramFolder::WriteIni(const QString& text) const {
    QFile file(FilePath(QStringLiteral("Sondrix.ini")));
    // Truncate makes a shorter text replace the old file fully. A failed open writes nothing and
    // reports nothing.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text.toUtf8());
}

QString ProgramFolder::IniText() const {
    QFile file(FilePath(QStringLiteral("Sondrix.ini")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}
