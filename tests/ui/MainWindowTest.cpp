/*
 * Exercises the main window through the fixture's COM1 pseudo-terminal, its menus, status bar and
 * keys, with message boxes and desktop file opening hooked. Each test calls Start, or Prepare then
 * StartWindow, itself, so it can write an ini or alter the folder first; cleanup tears everything
 * down and forgets the opened documents. Modal dialogs are driven by QTimer::singleShot callbacks
 * queued before the action that opens them, because trigger blocks in the dialog's event loop
 * until a callback accepts or rejects it. Timer1Timer is called by hand to end a measurement
 * instead of waiting a second.
 */
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>

#include <csignal>

#include "MainWindowFixture.h"
#include "station/SignalCloser.h"
#include "ui/SondrixApplication.h"
#include "ui/TfAbout.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// Start-up, the connection, help, the windows it opens, and the end of the run.
class MainWindowTest : public MainWindowFixture {
    Q_OBJECT

    const std::string Status = Frame("@000C00");
    // Busy and Idle are the replies to Status during a measurement and after Timer1Timer has ended
    // it, as startupGreetsTheHostAndMeasuresForOneSecond checks.
    const std::string Busy = Frame("@000C028403");
    const std::string Idle = Frame("@000C020007");

    void ClickStatusBar() { QTest::mouseClick(Find<QStatusBar>("sStatusBar1"), Qt::LeftButton); }

    // Looks up a port item of the popup menu by its caption; returns nullptr when no item has it.
    QAction* PortItem(const QString& caption) {
        for (QAction* item : Find<QMenu>("PopupMenu1")->actions()) {
            if (item->text() == caption) return item;
        }
        return nullptr;
    }

public:
    // Stands in for the desktop's viewer of local files.
    Q_INVOKABLE void OpenDocument(const QUrl& url) { opened << url.toLocalFile(); }

private:
    // Filled by OpenDocument, which QDesktopServices calls by name once a test sets this object as
    // the "file" URL handler.
    QStringList opened;

private slots:
    void controlApiAddressIsSetFromTheMenu() {
        Start();
        bool asked = false;
        // Queued before the trigger below, it runs inside the dialog's event loop; without it the
        // trigger would never return.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = form->findChild<QInputDialog*>(QStringLiteral("ControlApiDialog"));
            QVERIFY(dialog);
            asked = true;
            // The spaces around the address are expected to be trimmed before it reaches
            // ApiSettings.Listen.
            dialog->setTextValue(QStringLiteral(" 127.0.0.1:8080 "));
            dialog->accept();
        });
        Find<QAction>("N_ControlApi")->trigger();
        QVERIFY(asked);
        QCOMPARE(state->ApiSettings.Listen, std::string("127.0.0.1:8080"));
        form->close();  // saves
        QVERIFY(folder->IniText().contains(QStringLiteral("[CONTROL API]")));
        QVERIFY(folder->IniText().contains(QStringLiteral("Listen=127.0.0.1:8080")));
    }

    // Clears opened too, so documents recorded by one test do not show up in the next one's
    // comparison.
    void cleanup() {
        Stop();
        opened.clear();
    }

    void startupGreetsTheHostAndMeasuresForOneSecond() {
        Start();
        // Waits up to 3 s for the first frame the window's start-up writes to COM1.
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        QVERIFY(station->Link().IsOpen());
        QVERIFY(form->Connected());
        QCOMPARE(Icon(), 1);
        QCOMPARE(Text("PortField"), QStringLiteral("COM1"));
        QVERIFY(station->MeasurementTimer().Enabled());
        QCOMPARE(station->MeasurementTimer().Interval(), 1000);
        // Until a measurement ends, Status is answered with Busy.
        QCOMPARE(host->Ask(Status), Busy);

        station->HostDispatcher().Timer1Timer();  // the first measurement ends
        QCOMPARE(host->Ask(Status), Idle);
        // The ini path is the Sondrix.ini of the temporary program folder, not one in the working
        // directory.
        QCOMPARE(state->IniPath, folder->FilePath("Sondrix.ini").toStdString());
    }

    // What the station does on its own (a host, a timer, or any other driver) shows at once.
    void theWindowFollowsTheStation() {
        Start();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        // Calls go to the station directly, not through the window, so each check shows the window
        // follows the station's own notifications.
        station->ClosePort();
        QVERIFY(!form->Connected());
        QCOMPARE(Icon(), 0);
        QVERIFY(station->OpenPort());
        QVERIFY(form->Connected());
        QCOMPARE(Icon(), 1);
        station->ReportLinkStatus(LinkStatus::WriteFailed);
        QCOMPARE(Text("LinkStatusField"), QStringLiteral("Ошибка передачи"));
        station->HostDispatcher().StartMeasurement();
        QCOMPARE(Text("MeasurementField"), QStringLiteral("Измерение"));
        station->HostDispatcher().Timer1Timer();
        QCOMPARE(Text("MeasurementField"), QString());
    }

    // A value changed outside the window shows at once, but not over a text being typed.
    void valuesChangedElsewhereShowWithoutTakingTheOperatorsText() {
        Start(TallTank());
        Show();
        QLineEdit* level = Find<QLineEdit>("EditLevelNP");
        level->setFocus();
        level->selectAll();
        // The typed text is not confirmed, so it is the operator's pending text that must survive
        // the change below.
        QTest::keyClicks(level, Local("1234.5"));
        state->Tanks[0].Hoil = 25000;
        state->Tanks[0].Hh2o = 1230;
        station->NotifyTanksChanged();
        QCOMPARE(level->text(), Local("1234.5"));
        // Hh2o 1230 shows as 123.0, so levels are kept in tenths of a millimetre and shown in
        // millimetres.
        QCOMPARE(Find<QLineEdit>("EditLevelH2O")->text(), Local("123.0"));
        QVERIFY(level->hasFocus());
        // Once confirmed, the typed value is the one that counts.
        QTest::keyClick(level, Qt::Key_Return);
        // The confirmed 1234.5 is stored as 12345 tenths of a millimetre.
        QCOMPARE(state->Tanks[0].Hoil, 12345);
        state->Tanks[0].Hoil = 25000;
        station->NotifyTanksChanged();
        // After Enter the edit no longer holds a pending text, so 25000 now shows as 2500.0.
        QCOMPARE(level->text(), Local("2500.0"));
    }

    void startupWithAMissingDeviceSaysSo() {
        // COM7 is not mapped by the fixture, so opening it fails at start-up.
        Start(QStringLiteral("[COM CONFIG]\nComPort=7\n"));
        QVERIFY(!station->Link().IsOpen());
        QVERIFY(!form->Connected());
        QCOMPARE(Icon(), 0);
        QCOMPARE(Text("LinkStatusField"), QStringLiteral("Не могу открыть порт №7"));
        QCOMPARE(Text("PortField"), QString());
        QVERIFY(station->MeasurementTimer().Enabled());  // the program runs on without a port
        // Nothing reaches the COM1 pty within 50 ms, since the link tried COM7.
        QVERIFY(host->Silent(50));

        // The next click names the port and leaves the link's own report.
        ClickStatusBar();
        // After the click the port field names COM7, and the status changes from the start-up text
        // to the link's own CannotOpen text.
        QCOMPARE(Text("PortField"), QStringLiteral("COM7"));
        QVERIFY(!form->Connected());
        QCOMPARE(Text("LinkStatusField"), QStringLiteral("Не удалось открыть порт"));
    }

    void leftClicksDisconnectAndConnect() {
        Start();
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        ClickStatusBar();
        QVERIFY(!station->Link().IsOpen());
        QVERIFY(!form->Connected());
        QCOMPARE(Icon(), 0);
        QCOMPARE(Find<QStatusBar>("sStatusBar1")->property("Tag").toInt(), 0);

        // The connect icon toggles the link as the status bar does; Tag follows the link, 0 when
        // released and 1 when open.
        QTest::mouseClick(Find<QLabel>("Image_Connect"), Qt::LeftButton);
        QVERIFY(station->Link().IsOpen());
        QVERIFY(form->Connected());
        QCOMPARE(Icon(), 1);
        QCOMPARE(Find<QStatusBar>("sStatusBar1")->property("Tag").toInt(), 1);
        // Any reply shows the reopened port carries traffic again.
        QVERIFY(!host->Ask(Status).empty());
    }

    void thePortMenuSetsPortFlagAndIconFromTheResult() {
        Start({}, true);
        // With COM2 mapped as well, the menu lists one item per mapped port.
        QCOMPARE(Find<QMenu>("PopupMenu1")->actions().size(), 2);

        PortItem(QStringLiteral("COM2"))->trigger();
        QCOMPARE(state->ComSettings.ComPort, std::uint8_t(2));
        QCOMPARE(form->PortNumber(), 2u);
        QCOMPARE(Text("PortField"), QStringLiteral("COM2"));
        QVERIFY(form->Connected());
        QCOMPARE(Icon(), 1);
        station->HostDispatcher().Timer1Timer();
        // The new link answers on the second pty once the start-up measurement is ended.
        QCOMPARE(host2->Ask(Status), Idle);

        // A port that has gone away: flag and icon both show the failure.
        QVERIFY(folder->UnmapPort(1));
        // Selecting the unmapped COM1 still stores the choice in ComSettings, while the failed
        // open clears the connected flag and the icon.
        PortItem(QStringLiteral("COM1"))->trigger();
        QCOMPARE(state->ComSettings.ComPort, std::uint8_t(1));
        QVERIFY(!station->Link().IsOpen());
        QVERIFY(!form->Connected());
        QCOMPARE(Icon(), 0);
    }

    void aRightClickOnTheBarOrTheIconPopsUpThePortMenu() {
        Start();
        Show();
        auto* menu = Find<QMenu>("PopupMenu1");
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("COM1"));
        for (const char* name : {"sStatusBar1", "Image_Connect"}) {
            const QPoint at(5, 5);
            // The event carries the local point and its global position, from which the menu is
            // placed; it is shown asynchronously, hence the polled check.
            QContextMenuEvent click(QContextMenuEvent::Mouse, at,
                                    Find<QWidget>(name)->mapToGlobal(at));
            QApplication::sendEvent(Find<QWidget>(name), &click);
            QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 2000);
            menu->hide();
        }
        QVERIFY(form->Connected());  // a right click toggles nothing
    }

    void helpKeysReportMissingDocumentsOnce() {
        Start();
        // Keeps the program folder as the working directory for this test, where no help documents
        // exist.
        const CurrentFolder inProgramFolder(folder->Path());
        Show();
        QTest::keyClick(form.get(), Qt::Key_F1);
        QCOMPARE(messages, QStringList{QStringLiteral("Не найден файл Sondrix.chm")});
        QTest::keyClick(form.get(), Qt::Key_F1, Qt::ShiftModifier);
        QCOMPARE(messages.last(), QStringLiteral("Не найден файл MERVA_prot_HL_r.chm"));
        // F17 gives no message for a missing file; in keysOpenTheDocumentsWithTheDesktopViewer it
        // opens the same document as Shift+F1.
        QTest::keyClick(form.get(), Qt::Key_F17);  // key 128 reports nothing
        QCOMPARE(messages.size(), 2);
        QVERIFY(form->isVisible());
    }

    void keysOpenTheDocumentsWithTheDesktopViewer() {
        Start();
        // Routes every local file the window opens to OpenDocument instead of a real viewer.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OpenDocument");
        const CurrentFolder inProgramFolder(folder->Path());
        for (const char* name : {"Sondrix.chm", "MERVA_prot_HL_r.chm"}) {
            // Empty files are enough: the window only needs them to exist before handing them to
            // the desktop.
            QFile document(folder->FilePath(QString::fromLatin1(name)));
            QVERIFY(document.open(QIODevice::WriteOnly));
        }
        Show();
        QTest::keyClick(form.get(), Qt::Key_F17);
        QTest::keyClick(form.get(), Qt::Key_F1);
        QTest::keyClick(form.get(), Qt::Key_F1, Qt::ShiftModifier);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // In key order: F17 and Shift+F1 open MERVA_prot_HL_r.chm, F1 opens Sondrix.chm.
        QCOMPARE(opened, (QStringList{folder->FilePath("MERVA_prot_HL_r.chm"),
                                      folder->FilePath("Sondrix.chm"),
                                      folder->FilePath("MERVA_prot_HL_r.chm")}));
        QVERIFY(messages.isEmpty());
    }

    // The About window says "для получения справки используйте F1", and F1 there keeps that
    // promise while the window is open.
    void f1InTheAboutWindowOpensTheGuide() {
        Start();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OpenDocument");
        const CurrentFolder inProgramFolder(folder->Path());
        QFile guide(folder->FilePath("Sondrix.chm"));
        QVERIFY(guide.open(QIODevice::WriteOnly));
        guide.close();
        TfAbout about(form.get());
        form->SetAboutWindow(&about);
        Show();
        bool wasActive = false;
        // Queued with the About window as context, so it runs inside that window's modal loop; it
        // waits until the window is active so F1 goes to it, then accepts to end the loop.
        QTimer::singleShot(0, &about, [&] {
            about.activateWindow();
            wasActive = QTest::qWaitFor([&] { return QApplication::activeWindow() == &about; });
            QTest::keyClick(&about, Qt::Key_F1);
            about.accept();
        });
        Find<QAction>("N_About")->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(wasActive);
        QCOMPARE(opened, QStringList{folder->FilePath("Sondrix.chm")});
        QVERIFY(messages.isEmpty());
    }

    void constantsWindowIsFollowedByLimitsDisplayAndTables() {
        Start(TallTank());
        QDialog sensors;
        form->SetSensorWindow(&sensors);
        QTimer::singleShot(0, &sensors, [&] {
            // The sensors dialog leaves an out-of-range level; after it closes the window brings
            // Hoil back to TallTank's Hsens of 30000, shown as 3000.0.
            state->Tanks[0].Hoil = 4294967291u;  // as a window might leave it
            sensors.accept();
        });
        Find<QAction>("N_Constants")->trigger();
        QCOMPARE(state->Tanks[0].Hoil, 30000u);
        QCOMPARE(Find<QLineEdit>("EditLevelNP")->text(), Local("3000.0"));
        // The tables reloaded after the constants window report a table not loaded in the link
        // status field.
        QVERIFY(Text("LinkStatusField").startsWith(QStringLiteral("Не загружается таблица №")));
    }

    void measurementWindowReopensOnlyAnOpenPort() {
        Start();
        QDialog settings;
        form->SetMeasurementWindow(&settings);
        const auto runWindow = [&] {
            QTimer::singleShot(0, &settings, &QDialog::accept);
            Find<QAction>("N_Special")->trigger();
        };
        ClickStatusBar();  // the operator releases the port
        // With the port released by the operator, closing the measurement window leaves it closed.
        runWindow();
        QVERIFY(!station->Link().IsOpen());
        QVERIFY(!form->Connected());

        ClickStatusBar();
        // With the port open, it is opened again after the window, and flag and icon follow.
        runWindow();
        QVERIFY(station->Link().IsOpen());
        QVERIFY(form->Connected());
        QCOMPARE(Icon(), 1);
    }

    void closingSaves() {
        Start(TallTank());
        Show();
        Type("EditLevelNP", Local("1234.5"), Qt::Key_Return);
        // N_Exit closes the window, and the close writes the typed 1234.5 to the ini as
        // Hoil=12345.
        Find<QAction>("N_Exit")->trigger();
        QVERIFY(!form->isVisible());
        QVERIFY(folder->IniText().contains(QStringLiteral("Hoil=12345")));
        QVERIFY(messages.isEmpty());
    }

    void aFailedSaveNamesTheFileAndTheWindowStillCloses() {
        Prepare();
        // A folder in place of Sondrix.ini makes the save fail; Prepare runs first so the folder
        // exists before the window starts.
        QVERIFY(QDir(folder->Path()).mkdir(QStringLiteral("Sondrix.ini")));  // cannot be written
        StartWindow();
        Show();
        // close still returns true: the failure is reported in one message naming the file, and
        // the window closes anyway.
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("Sondrix.ini")), qPrintable(messages[0]));
    }

    void aSignalClosesLikeTheCloseButtonEvenWithAModalWindowOpen() {
        Start(TallTank());
        Show();
        Type("EditTemp", Local("-12.5"), Qt::Key_Return);
        // On a caught signal the closer runs CloseProgram, the same close as the close button.
        SignalCloser closer([this] { SondrixApplication::CloseProgram(*form); });
        QDialog settings;
        form->SetMeasurementWindow(&settings);
        // Raised from inside the modal measurement window's loop, so the signal must close that
        // window and then the main one.
        QTimer::singleShot(0, &settings, [] { std::raise(SIGTERM); });
        QTimer::singleShot(5000, &settings, &QDialog::reject);  // only if the signal got lost
        QElapsedTimer clock;
        clock.start();
        Find<QAction>("N_Special")->trigger();
        // 4000 ms stays below the 5000 ms fallback reject, so passing shows the signal and not the
        // timer ended the loop.
        QVERIFY2(clock.elapsed() < 4000, "the modal window was not closed by the signal");
        QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 2000);
        // The typed -12.5 is saved as T=-125, in tenths.
        QVERIFY(folder->IniText().contains(QStringLiteral("T=-125")));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
