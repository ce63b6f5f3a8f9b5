/*
 * Turns status codes from the serial, station and config layers into the operator's Russian texts.
 * Each function is a stateless lookup or string build, and the overloads of LinkStatusText share
 * one wording for line statuses.
 */
#include "ui/OperatorTexts.h"

#include <cstring>

#include "station/QtText.h"

using namespace config;
using namespace serial;
using namespace station;

namespace ui {

QString MeasurementFieldText(bool running) {
    // The empty text clears the field when no measurement is running.
    return running ? QStringLiteral("Измерение") : QString();
}

QString LinkStatusText(LinkStatus status) {
    switch (status) {
        case LinkStatus::Opened:
            // Opened clears the field. Written, below, gives a single space, so the two results
            // differ even though both look blank.
            return QString();
        case LinkStatus::CannotOpen:
            return QStringLiteral("Не удалось открыть порт");
        case LinkStatus::CannotReadSettings:
            return QStringLiteral("Не удалось считать DCB");
        case LinkStatus::CannotSetSettings:
            return QStringLiteral("Не удалось установить DCB");
        case LinkStatus::CannotSetTimeouts:
            return QStringLiteral("Не удалось установить тайм-ауты");
        case LinkStatus::WriteFailed:
            return QStringLiteral("Ошибка передачи");
        case LinkStatus::Written:
            return QStringLiteral(" ");
    }
    // A status value outside the listed cases gives an empty text.
    return QString();
}

QString LinkStatusText(const LinkStatusShown& shown) {
    switch (shown.kind) {
        case LinkStatusShown::Kind::Line:
            // Line statuses go to the serial overload, so both overloads use the same words.
            return LinkStatusText(shown.line);
        case LinkStatusShown::Kind::HostAddress:
            // A host address is shown as it is, converted from UTF-8.
            return FromUtf8(shown.address);
        case LinkStatusShown::Kind::TableNotLoaded:
            // The number field is unsigned; for a table it is cast to int as the tank index.
            return TableNotLoadedText(static_cast<int>(shown.number));
        case LinkStatusShown::Kind::PortNotOpened:
            return PortNotOpenedText(shown.number);
    }
    return QString();
}

QString PortNotOpenedText(unsigned port) {
    // For example, port 3 gives the fixed prefix followed by "3" in plain decimal digits, with no
    // locale grouping.
    return QStringLiteral("Не могу открыть порт №") + QString::number(port);
}

QString TableNotLoadedText(int tank) {
    return QStringLiteral("Не загружается таблица №") + QString::number(tank);
}

QString FileErrorText(const FileStatus& status) {
    switch (status.error) {
        // None gives an empty reason, so the callers that join texts get nothing after their own
        // words.
        case FileError::None:
            return QString();
        case FileError::NoAccess:
            return QStringLiteral("нет доступа");
        case FileError::ReadOnlyFileSystem:
            return QStringLiteral("файловая система только для чтения");
        case FileError::NoSpace:
            return QStringLiteral("нет места на диске");
        case FileError::SizeLimit:
            return QStringLiteral("превышен допустимый размер файла");
        case FileError::FolderMissing:
            return QStringLiteral("папка не найдена");
        case FileError::FolderInPlace:
            return QStringLiteral("на месте файла находится папка");
        case FileError::InputOutput:
            return QStringLiteral("ошибка ввода-вывода");
        case FileError::NotRegularFile:
            return QStringLiteral("это не обычный файл");
        case FileError::TooLarge:
            return QStringLiteral("файл слишком велик");
        case FileError::WriteProtected:
            return QStringLiteral("файл защищён от записи");
        case FileError::UnknownEncoding:
            return QStringLiteral("кодировка файла не распознана");
        case FileError::TooManyLines:
            return QStringLiteral("слишком много строк");
        case FileError::Other:
            // The system's own words for what the program has none of its own for.
            return QString::fromUtf8(std::strerror(status.errnum));
    }
    return QString();
}

QString SaveFailureText(const std::string& path, const FileStatus& status) {
    // Joins the fixed prefix, the path converted from UTF-8, a colon, and the reason from
    // FileErrorText.
    return QStringLiteral("Не удалось сохранить настройки в файл ") + FromUtf8(path) +
           QStringLiteral(": ") + FileErrorText(status);
}

QString FileNotWrittenText(const QString& path) {
    return QStringLiteral("Не удалось записать файл ") + path;
}

QString HelpFileMissingText(const QString& fileName) {
    return QStringLiteral("Не найден файл ") + fileName;
}

QString FolderInUseText(const QString& folder, qint64 pid) {
    // The folder fills %1 and the process id fills %2, through two arg calls in turn.
    return QStringLiteral(
               "Папка настроек %1 уже занята другой копией Sondrix (процесс %2). "
               "Вторая копия не запускается.")
        .arg(folder)
        .arg(pid);
}

QString ControlApiPromptText() {
    // The two lines are split by an embedded newline, and the text shows the accepted address
    // forms by example.
    return QStringLiteral(
        "Адрес управляющего API: [адрес:]порт, например 8080 или 127.0.0.1:8080.\n"
        "Пусто: API выключен. Действует со следующего запуска программы.");
}

}  // namespace ui
