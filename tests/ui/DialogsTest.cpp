/*
 * Drives the measurement parameters window TFSystem, the About window TfAbout and HelpLauncher
 * through QTest. For each test, init builds a fresh SystemState and a new window working on it,
 * and cleanup destroys that window before the next init replaces the state. A message hook
 * collects everything the program reports into messages, so tests check reports without any box
 * opening.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramFolder.h"
#include "model/Settings.h"
#include "ui/HelpLauncher.h"
#include "ui/Messages.h"
#include "ui/TFSystem.h"
#include "ui/TfAbout.h"

using namespace model;
using namespace ui;

// The measurement parameters window, the About window and the help lookup.
class DialogsTest : public QObject {
    Q_OBJECT

    SystemState state;
    // Recreated by init for every test, so no text or focus carries over between tests.
    std::unique_ptr<TFSystem> window;
    QStringList messages;

    // Edits are found by object name, so the tests depend on those names.
    QLineEdit* Edit(const char* name) { return window->findChild<QLineEdit*>(name); }

    // Replaces the edit's text the way an operator does, then presses key in it.
    static void Type(QLineEdit* edit, const QString& text, Qt::Key key) {
        // Focus comes first so that Enter moves focus as it would for an operator. selectAll and
        // Backspace empty the edit through keys only, never through setText.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, key);
    }

    // An empty file is enough for the help lookup to find it. QVERIFY here returns only from
    // Touch, but the failure is still recorded for the test.
    static void Touch(const QString& path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase() {
        // initTestCase runs once, so the hook serves every test, and init empties the list.
        SetMessageHook([this](const QString& text) { messages << text; });
    }

    void init() {
        state = SystemState{};
        messages.clear();
        window = std::make_unique<TFSystem>(state);
    }

    // The window goes before the next init replaces the state it works on.
    void cleanup() { window.reset(); }

    void layoutAndCaption() {
        QCOMPARE(window->windowTitle(), QStringLiteral("Параметры измерения"));
        QCOMPARE(window->size(), QSize(348, 108));
        QCOMPARE(Edit("Edit1")->geometry(), QRect(248, 33, 86, 21));  // room for 2147483647
        // Tag 1 marks the duration edit and 0 the period edit.
        QCOMPARE(Edit("Edit1")->property("Tag").toInt(), 1);
        QCOMPARE(Edit("Edit2")->property("Tag").toInt(), 0);
        QCOMPARE(window->findChild<QLabel*>("Label3")->text(),
                 QStringLiteral("Длительность измерения (мс)"));
        QCOMPARE(window->findChild<QLabel*>("Label4")->text(),
                 QStringLiteral("Период опроса (мс)"));
    }

    // Showing corrects out-of-range settings: a 500 duration shows as 1000 and a 100 period as
    // 2000. Port 0 is raised to 1 in the state itself.
    void showingBringsTheSettingsIntoTheirLimits() {
        state.MeasurementSettings = {500, 100};
        state.ComSettings.ComPort = 0;
        window->show();
        QCOMPARE(Edit("Edit1")->text(), QStringLiteral("1000"));
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("2000"));
        QCOMPARE(state.ComSettings.ComPort, std::uint8_t(1));
    }

    // 65535 is over the duration limit and is cut to 30000. The period then becomes 60000, twice
    // that duration, and focus moves on while the window stays open.
    void enterAdoptsTheDurationAndRaisesThePeriod() {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        Type(Edit("Edit1"), QStringLiteral("65535"), Qt::Key_Return);
        QCOMPARE(state.MeasurementSettings.ConvertTime, 30000);
        QCOMPARE(state.MeasurementSettings.AutoCycle, 60000);
        QCOMPARE(QApplication::focusWidget(), Edit("Edit2"));
        QCOMPARE(Edit("Edit1")->text(), QStringLiteral("30000"));
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("60000"));
        QVERIFY(window->isVisible());
    }

    void enterInThePeriodWrapsTheFocusBack() {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Keypad Enter acts like Return. A period of 100 comes back as 6000, twice the default
        // duration of 3000, and focus wraps to the duration edit.
        Type(Edit("Edit2"), QStringLiteral("100"), Qt::Key_Enter);
        QCOMPARE(state.MeasurementSettings.AutoCycle, 6000);
        QCOMPARE(QApplication::focusWidget(), Edit("Edit1"));
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("6000"));
    }

    void lettersPutBothValuesBack() {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // 777 is set without Enter, so it is never adopted. Letters in the period then restore
        // both edits from the state, keep the focus and report nothing.
        Edit("Edit1")->setText(QStringLiteral("777"));
        Type(Edit("Edit2"), QStringLiteral("abc"), Qt::Key_Return);
        QCOMPARE(state.MeasurementSettings.AutoCycle, 6000);
        QCOMPARE(Edit("Edit1")->text(), QStringLiteral("3000"));
        QCOMPARE(Edit("Edit2")->text(), QStringLiteral("6000"));
        QCOMPARE(QApplication::focusWidget(), Edit("Edit2"));
        QVERIFY(messages.isEmpty());
    }

    void leavingWithoutEnterDiscardsTheText() {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Tab moves focus without Enter, so the typed 5000 is dropped and the stored 3000 shows
        // again.
        Type(Edit("Edit1"), QStringLiteral("5000"), Qt::Key_Tab);
        QCOMPARE(state.MeasurementSettings.ConvertTime, 3000);
        QCOMPARE(Edit("Edit1")->text(), QStringLiteral("3000"));
    }

    void aboutWindowTextsAndOk() {
        TfAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе Sondrix"));
        QCOMPARE(about.size(), QSize(535, 243));
        QStringList texts;
        // Label texts must match whole, so any change of wording fails the test.
        for (const QLabel* label : about.findChildren<QLabel*>())
            texts << label->text();
        for (const char* expected :
             {"Имитатор интерфейса связи СИ MERVA", "протокол HostLink",
              "Версия 2.1.0, build 19.12.05", "для получения справки используйте F1",
              "e-mail:", "Системы измерительные MERVA"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        }
        about.show();
        // The OK button hides the window and accepts it.
        QTest::mouseClick(about.findChild<QPushButton*>("sBitBtnOK"), Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    // While inCurrent lives, the current temporary folder is the one searched first. The open
    // callback records URLs instead of starting a viewer, and it reports success.
    void helpIsLookedForInTheCurrentFolderThenBesideTheProgram() {
        QTemporaryDir current;
        QTemporaryDir program;
        const CurrentFolder inCurrent(current.path());
        QList<QUrl> opened;
        HelpLauncher help(program.path(), [&](const QUrl& url) {
            opened << url;
            return true;
        });
        help.SetDocFolders({});  // whatever this machine has installed plays no part
        // Both desktop checks are stubbed to pass, so only where the file lies decides the
        // outcome.
        help.SetDesktopChecks([](const QString&) { return true; }, [] { return true; });

        // With no file anywhere, the reporting call names it by bare name, the quiet call says
        // nothing, and neither opens a URL.
        QVERIFY(!help.Open(nullptr, QStringLiteral("Sondrix.chm"), true));
        QCOMPARE(messages, QStringList{QStringLiteral("Не найден файл Sondrix.chm")});
        QVERIFY(!help.Open(nullptr, QStringLiteral("MERVA_prot_HL_r.chm"), false));
        QCOMPARE(messages.size(), 1);  // the quiet path reports nothing
        QVERIFY(opened.isEmpty());

        // Found only beside the program, the file is opened from there.
        Touch(QDir(program.path()).filePath("Sondrix.chm"));
        QVERIFY(help.Open(nullptr, QStringLiteral("Sondrix.chm"), true));
        QCOMPARE(opened.last().toLocalFile(), QDir(program.path()).filePath("Sondrix.chm"));

        // Once both folders have the file, the current folder wins, and success adds no message.
        Touch(QDir(current.path()).filePath("Sondrix.chm"));
        QVERIFY(help.Open(nullptr, QStringLiteral("Sondrix.chm"), true));
        QCOMPARE(opened.last().toLocalFile(), QDir(current.path()).filePath("Sondrix.chm"));
        QCOMPARE(messages.size(), 1);
    }

    // A file that is found but whose opening fails is reported like a missing one, by its bare
    // name rather than its path.
    void aDocumentWithoutViewerIsReportedByItsBareName() {
        QTemporaryDir program;
        Touch(QDir(program.path()).filePath("MERVA_prot_HL_r.chm"));
        HelpLauncher help(program.path(), [](const QUrl&) { return false; });
        help.SetDocFolders({});
        help.SetDesktopChecks([](const QString&) { return true; }, [] { return true; });
        QVERIFY(!help.Open(nullptr, QStringLiteral("MERVA_prot_HL_r.chm"), true));
        QCOMPARE(messages, QStringList{QStringLiteral("Не найден файл MERVA_prot_HL_r.chm")});
    }
};

// QTEST_MAIN creates the application object and runs each private slot, with init and cleanup
// around every test.
QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
