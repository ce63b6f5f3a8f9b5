#pragma once

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include "ProgramFolder.h"
#include "PtyHost.h"
#include "model/Settings.h"
#include "station/Station.h"
#include "ui/LocaleNumbers.h"
#include "ui/Messages.h"
#include "ui/TForm1.h"

// The main window run in a temporary program folder whose COM1 is a pseudo-terminal held by the
// test. Message boxes are taken by a hook, so none can wait for a click.
class MainWindowFixture : public QObject {
protected:
    std::unique_ptr<ProgramFolder> folder;
    std::unique_ptr<PtyHost> host;
    std::unique_ptr<PtyHost> host2;  // COM2, where a test maps one
    std::unique_ptr<model::SystemState> state;
    std::unique_ptr<station::Station> station;
    std::unique_ptr<ui::TForm1> form;
    QStringList messages;

    // A tank of 3000.0 mm with product at 2000.0 mm and no water.
    static QString TallTank() {
        return QStringLiteral("[TANK1]\nHsens=30000\nHoil=20000\nHh2o=0\nHlay1=1000\nP=8000\n");
    }

    // Writes ini (when given), maps COM1 (and COM2 with secondPort) to ptys held by the test
    // and starts the window.
    void Start(const QString& ini = {}, bool secondPort = false) {
        Prepare(ini, secondPort);
        StartWindow();
    }

    void Prepare(const QString& ini = {}, bool secondPort = false) {
        folder = std::make_unique<ProgramFolder>();
        host = std::make_unique<PtyHost>();
        QVERIFY(folder->Valid());
        QVERIFY(host->Valid());
        if (!ini.isEmpty()) folder->WriteIni(ini);
        QVERIFY(folder->MapPort(1, host->SlavePath()));
        if (secondPort) {
            host2 = std::make_unique<PtyHost>();
            QVERIFY(folder->MapPort(2, host2->SlavePath()));
        }
    }

    void StartWindow() {
        ui::SetMessageHook([this](const QString& text) { messages << text; });
        state = std::make_unique<model::SystemState>();
        station =
            std::make_unique<station::Station>(*state, folder->Path(), ui::SystemNumberFormat());
        form = std::make_unique<ui::TForm1>(*station);
        // Neither the help installed on this machine nor its desktop plays a part: there is a
        // viewer and a browser, and QDesktopServices, which a test may hook, opens the files.
        form->Help().SetDocFolders({});
        form->Help().SetDesktopChecks([](const QString&) { return true; }, [] { return true; });
    }

    void Show() {
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void Stop() {
        form.reset();
        station.reset();  // closes the port while the host still holds the pty
        state.reset();
        host.reset();
        host2.reset();
        folder.reset();
        messages.clear();
        ui::SetMessageHook({});
    }

    template <class T>
    T* Find(const char* name) const {
        T* found = form->findChild<T*>(QString::fromLatin1(name));
        if (!found) qWarning("no widget %s", name);
        return found;
    }

    QString Text(const char* label) const { return Find<QLabel>(label)->text(); }
    int Icon() const { return Find<QLabel>("Image_Connect")->property("ImageIndex").toInt(); }

    // Replaces an edit's text as an operator does, then presses key.
    void Type(const char* editName, const QString& text, Qt::Key key) {
        QLineEdit* edit = Find<QLineEdit>(editName);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, key);
    }

    // A number written with "." and "-" in the test, as the system locale writes it.
    static QString Local(QString text) {
        return text.replace('.', QLocale::system().decimalPoint())
            .replace('-', QLocale::system().negativeSign());
    }
};
