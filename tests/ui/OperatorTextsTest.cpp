/*
 * Checks the texts the operator reads for link states, save failures and other window messages.
 * The link-status rows go through LinkStatusText with a LinkStatusShown built from a LinkStatus or
 * from its HostAddress, TableNotLoaded and PortNotOpened helpers. A separate test requires
 * distinct values to give distinct texts, because the station passes on only a change. Save
 * failures pair each FileError with its reason after a fixed prefix and the file path. No window
 * is created; only text functions are called.
 */
#include <QTest>

#include <cerrno>
#include <cstring>

#include "ui/OperatorTexts.h"

using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// The operator's texts for the codes of the layers below the windows: each exactly as the
// operator has always read it.
class OperatorTextsTest : public QObject {
    Q_OBJECT

private slots:
    void linkStatusField_data() {
        QTest::addColumn<LinkStatusShown>("shown");
        QTest::addColumn<QString>("text");
        const auto line = [](const char* name, LinkStatus status, const char* text) {
            QTest::newRow(name) << LinkStatusShown(status) << QString::fromUtf8(text);
        };
        line("opened", LinkStatus::Opened, "");
        line("cannot open", LinkStatus::CannotOpen, "Не удалось открыть порт");
        line("cannot read settings", LinkStatus::CannotReadSettings, "Не удалось считать DCB");
        line("cannot set settings", LinkStatus::CannotSetSettings, "Не удалось установить DCB");
        line("cannot set time-outs", LinkStatus::CannotSetTimeouts,
             "Не удалось установить тайм-ауты");
        line("write failed", LinkStatus::WriteFailed, "Ошибка передачи");
        // Written shows a single space, which keeps its text apart from Opened's empty text, as
        // equalValuesAreEqualTexts needs.
        line("written", LinkStatus::Written, " ");
        QTest::newRow("host") << LinkStatusShown::HostAddress("127.0.0.1:51234")
                              << QStringLiteral("127.0.0.1:51234");
        // An empty address shows the same empty text as Opened, which is why it is left out of
        // equalValuesAreEqualTexts.
        QTest::newRow("no host address") << LinkStatusShown::HostAddress("") << QString();
        // The tank number is appended as written, without padding, for 0 as for 15.
        for (const int tank : {0, 2, 5, 15}) {
            QTest::addRow("table %d", tank)
                << LinkStatusShown::TableNotLoaded(tank)
                << QStringLiteral("Не загружается таблица №") + QString::number(tank);
        }
        QTest::newRow("port at start-up")
            << LinkStatusShown::PortNotOpened(7) << QStringLiteral("Не могу открыть порт №7");
    }
    void linkStatusField() {
        QFETCH(LinkStatusShown, shown);
        QFETCH(QString, text);
        QCOMPARE(LinkStatusText(shown), text);
    }

    // Equal values show equal texts, and only they: the station passes on only a change.
    void equalValuesAreEqualTexts() {
        // Every pair, each value with itself included, is compared in both orders: 8 values give
        // 64 checks.
        const LinkStatusShown all[] = {LinkStatus::Opened,
                                       LinkStatus::CannotOpen,
                                       LinkStatus::WriteFailed,
                                       LinkStatus::Written,
                                       LinkStatusShown::HostAddress("10.0.0.1:1"),
                                       LinkStatusShown::TableNotLoaded(0),
                                       LinkStatusShown::TableNotLoaded(1),
                                       LinkStatusShown::PortNotOpened(1)};
        for (const LinkStatusShown& a : all) {
            for (const LinkStatusShown& b : all)
                QCOMPARE(a == b, LinkStatusText(a) == LinkStatusText(b));
        }
    }

    void saveFailureNamesTheFileAndTheReason_data() {
        QTest::addColumn<FileStatus>("why");
        QTest::addColumn<QString>("reason");
        const auto row = [](const char* name, FileError error, const char* reason) {
            // Named errors carry 0 as their code; only the Other row below carries one.
            QTest::newRow(name) << FileStatus{error, 0} << QString::fromUtf8(reason);
        };
        row("no access", FileError::NoAccess, "нет доступа");
        row("read-only file system", FileError::ReadOnlyFileSystem,
            "файловая система только для чтения");
        row("no space", FileError::NoSpace, "нет места на диске");
        row("size limit", FileError::SizeLimit, "превышен допустимый размер файла");
        row("folder missing", FileError::FolderMissing, "папка не найдена");
        row("folder in place", FileError::FolderInPlace, "на месте файла находится папка");
        row("input/output", FileError::InputOutput, "ошибка ввода-вывода");
        row("not a regular file", FileError::NotRegularFile, "это не обычный файл");
        row("too large", FileError::TooLarge, "файл слишком велик");
        row("write-protected", FileError::WriteProtected, "файл защищён от записи");
        row("unknown encoding", FileError::UnknownEncoding, "кодировка файла не распознана");
        row("too many lines", FileError::TooManyLines, "слишком много строк");
        // For Other the reason is the C library's own message for the carried errno, EMFILE here.
        QTest::newRow("other") << FileStatus{FileError::Other, EMFILE}
                               << QString::fromUtf8(std::strerror(EMFILE));
    }
    void saveFailureNamesTheFileAndTheReason() {
        QFETCH(FileStatus, why);
        QFETCH(QString, reason);
        // The message is the fixed prefix, the path as given, including its non-Latin letters,
        // then ": " and the reason.
        QCOMPARE(
            SaveFailureText("/home/оператор/Sondrix.ini", why),
            QStringLiteral("Не удалось сохранить настройки в файл /home/оператор/Sondrix.ini: ") +
                reason);
    }

    void textsOfTheWindows() {
        QCOMPARE(MeasurementFieldText(true), QStringLiteral("Измерение"));
        QCOMPARE(MeasurementFieldText(false), QString());
        // Port numbers are written in full, with nothing added; 255 gives "№255".
        QCOMPARE(PortNotOpenedText(255), QStringLiteral("Не могу открыть порт №255"));
        QCOMPARE(FileNotWrittenText(QStringLiteral("/tmp/обмен.csv")),
                 QStringLiteral("Не удалось записать файл /tmp/обмен.csv"));
        QCOMPARE(HelpFileMissingText(QStringLiteral("Sondrix.chm")),
                 QStringLiteral("Не найден файл Sondrix.chm"));
        QCOMPARE(FolderInUseText(QStringLiteral("/srv/s"), 42),
                 QStringLiteral("Папка настроек /srv/s уже занята другой копией Sondrix "
                                "(процесс 42). Вторая копия не запускается."));
    }
};

// QTEST_GUILESS_MAIN is enough, since only text functions are tested and no widget is made.
QTEST_GUILESS_MAIN(OperatorTextsTest)
#include "OperatorTextsTest.moc"
