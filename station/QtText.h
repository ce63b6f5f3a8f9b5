#pragma once

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace station {

// The lower layers hold their texts as UTF-8 bytes; Qt holds them as QString.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A path as the file system's bytes, as the lower layers open it.
inline std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace station
