#pragma once

#include <QString>

// The link status field's text when the port did not open at start-up: "cannot open port No. N".
inline QString PortNotOpenedText(unsigned port) {
    return QStringLiteral("Не могу открыть порт №") + QString::number(port);
}

// A second Sondrix on a settings folder that another one holds.
inline QString FolderInUseText(const QString& folder, qint64 pid) {
    return QStringLiteral(
               "Папка настроек %1 уже занята другой копией Sondrix (процесс %2). "
               "Вторая копия не запускается.")
        .arg(folder)
        .arg(pid);
}

// The prompt of the control API's address, set from the settings menu.
inline QString ControlApiPromptText() {
    return QStringLiteral(
        "Адрес управляющего API: [адрес:]порт, например 8080 или 127.0.0.1:8080.\n"
        "Пусто: API выключен. Действует со следующего запуска программы.");
}
