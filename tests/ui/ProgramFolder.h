#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A program folder in a temporary directory: Sondrix.ini and a ports folder whose comN entries
// are symlinks to pseudo-terminals, so that no real device is ever touched.
class ProgramFolder {
public:
    ProgramFolder();

    bool Valid() const { return dir_.isValid(); }
    QString Path() const { return dir_.path(); }
    QString FilePath(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Maps COM port to device (a pty slave).
    bool MapPort(unsigned port, const QString& device) const;
    bool UnmapPort(unsigned port) const;

    void WriteIni(const QString& text) const;
    QString IniText() const;

private:
    QTemporaryDir dir_;
};

// Makes folder the current one for the life of the object.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : previous_(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString previous_;
};
