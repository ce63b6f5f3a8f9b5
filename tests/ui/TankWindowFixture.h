#pragma once

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "TankRecords.h"
#include "model/Settings.h"
#include "support/ManualClock.h"
#include "ui/Messages.h"
#include "ui/TFTank.h"

// The sensor parameters window on its own, with Sondrix.ini in a temporary folder and a manual
// measurement timer. Message boxes are taken by a hook, so none can wait for a click.
class TankWindowFixture : public QObject {
protected:
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<model::SystemState> state;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<ManualTimer> timer1;
    std::unique_ptr<ui::TFTank> window;
    QStringList messages;

    void Start() {
        ui::SetMessageHook([this](const QString& text) { messages << text; });
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        state = std::make_unique<model::SystemState>();
        state->IniPath = QDir(folder->path()).filePath("Sondrix.ini").toStdString();
        clock = std::make_unique<ManualClock>();
        timer1 = std::make_unique<ManualTimer>(*clock);
        window = std::make_unique<ui::TFTank>(*state, *timer1);
    }

    void Stop() {
        window.reset();
        timer1.reset();
        clock.reset();
        state.reset();
        folder.reset();
        messages.clear();
        ui::SetMessageHook({});
    }

    QString FilePath(const QString& name) const { return QDir(folder->path()).filePath(name); }
    QLineEdit* Edit(const QString& name) const { return window->findChild<QLineEdit*>(name); }
    model::STankParams& Tank(int number) { return state->Tanks[number - 1]; }

    template <class T>
    T* Find(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found) qWarning("no widget %s", name);
        return found;
    }

    void Show() {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void Select(int number) {
        QTest::mouseClick(
            window->findChild<QToolButton*>(QStringLiteral("SpeedButton%1").arg(number)),
            Qt::LeftButton);
    }

    // Replaces the edit's text the way an operator does, then presses key in it.
    static void Type(QLineEdit* edit, const QString& text, Qt::Key key) {
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(edit, text);
        } else {  // keys with no key code: the text rides on one key event, as an input method's
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
        }
        QTest::keyClick(edit, key);
    }
};
