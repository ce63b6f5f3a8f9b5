/*
 * Tests what the sensor parameters window does beyond editing single fields, driven through
 * TankWindowFixture. Each slot prepares tank records in the shared state, shows the window, and
 * works its buttons, file dialog or close. It then checks the records, the configuration file read
 * back with LoadConfig, whether timer1 is enabled, and the messages the fixture collected. The
 * TankMembers table is the basis for checking both completeness and what "apply to all" is
 * expected to copy. The file dialog is either replaced through SetDialogRunner or answered by a
 * timer while the real modal dialog runs.
 */
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "TankWindowFixture.h"
#include "config/Config.h"
#include "station/Cp1251.h"
#include "ui/OperatorTexts.h"

using namespace model;
using namespace hostlink;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// What the sensor parameters window does beyond editing: "apply to all", the file dialog and the
// close that saves.
class TFTankActionsTest : public TankWindowFixture {
    Q_OBJECT

private slots:
    // init runs before every test slot and cleanup after it, so each slot starts from a fresh
    // fixture given by Start and is torn down by Stop.
    void init() { Start(); }
    void cleanup() { Stop(); }

    // The table of members says, for each, whether "apply to all" copies it; it names every
    // member, and the records the test starts from tell every member of two tanks apart.
    void theTableOfMembersIsComplete() {
        STankParams a;
        STankParams b;
        FillDistinct(a, 1);
        FillDistinct(b, 2);
        // FillDistinct gives every seed the same counts (8 and 3), so without this the NumDT and
        // NumDP entries would copy an equal value and the check below would fail for them.
        a.NumDT = 1;
        a.NumDP = 1;
        const STankParams original = b;
        // Copying one member into an untouched copy of b must change it, which shows the two
        // records differ there. Copying every member into b in turn must end with b equal to a,
        // which fails if the table leaves out any member the comparison looks at.
        for (const TankMember& member : TankMembers()) {
            STankParams one = original;
            member.take(a, one);
            QVERIFY2(one != original, member.name);
            member.take(a, b);
        }
        QVERIFY(b == a);
    }

    void applyToAllCopiesTheSensorParametersOnly() {
        for (int t = 0; t < TankCount; ++t) {
            FillDistinct(state->Tanks[t], t);
            // Not derived while the window is open: so the counts tell the tanks apart too.
            state->Tanks[t].NumDT = t % (ThermometerCount + 1);
            // The modulo keeps each count between zero and its sensor count.
            state->Tanks[t].NumDP = t % (DensitometerCount + 1);
        }
        const TankArray before = state->Tanks;
        Show();
        // Select takes a 1-based tank number, so this is record index 2, the source that before[2]
        // stands for below.
        Select(3);
        QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
        for (int t = 0; t < TankCount; ++t) {
            STankParams expected = before[t];
            for (const TankMember& member : TankMembers()) {
                // Every other tank expects the Copied members from index 2 and keeps its Kept
                // members; tank index 2 itself is expected unchanged.
                if (t != 2 && member.onApplyToAll == OnApplyToAll::Copied)
                    member.take(before[2], expected);
            }
            // The failure message names the tank by its 1-based number.
            QVERIFY2(state->Tanks[t] == expected, qPrintable(QString::number(t + 1)));
        }
    }

    void theFileDialogSetsTheTableOfTheSelectedTank() {
        Tank(5).Table = QFile::encodeName(FilePath("old.txt")).toStdString();
        // A non-ASCII name with a space checks that the path goes through QFile::encodeName and
        // decodeName without loss.
        const QString chosen = FilePath(QStringLiteral("резервуар 5.txt"));
        QStringList offered;
        bool confirm = false;
        // The runner stands in for the dialog: it records the files offered, selects the chosen
        // one and returns confirm, where false acts as a cancel.
        window->SetDialogRunner([&](QFileDialog& dialog) {
            offered << dialog.selectedFiles();
            dialog.selectFile(chosen);
            return confirm;
        });
        Show();
        Select(5);
        QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
        // The dialog opens on the tank's current table file.
        QCOMPARE(offered, QStringList{FilePath("old.txt")});
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(Tank(5).Table)),
                 FilePath("old.txt"));  // cancelled

        // The second click confirms: the selected tank's Table takes the encoded name,
        // StaticText13 shows it, and tank 1 keeps its empty Table.
        confirm = true;
        QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
        QCOMPARE(Tank(5).Table, QFile::encodeName(chosen).toStdString());
        QCOMPARE(Find<QLabel>("StaticText13")->text(), chosen);
        QVERIFY(Tank(1).Table.empty());
    }

    void theRealFileDialogIsOfferedAndConfirmed() {
        Tank(1).Table = QFile::encodeName(FilePath("old.txt")).toStdString();
        const QString chosen = FilePath(QStringLiteral("table.txt"));
        QStringList offered;
        Show();
        // The click opens the modal dialog and waits in it; the zero-delay timer then runs inside
        // that event loop and answers the active modal dialog.
        QTimer::singleShot(0, window.get(), [&offered, chosen] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            offered = dialog->selectedFiles();
            dialog->selectFile(chosen);
            static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept checks the name
        });
        QTimer::singleShot(5000, window.get(), [] {  // only if the dialog never showed
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);
        QCOMPARE(offered, QStringList{FilePath("old.txt")});
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(Tank(1).Table)), chosen);
        // The dialog stays a child of the window, under the name OpenDialog1, after it closes.
        QVERIFY(Find<QFileDialog>("OpenDialog1"));
    }

    void closingRecountsSavesAndStartsAMeasurement() {
        Show();
        // Tn is kept in tenths: 25.5 is stored as 255, and the sensor height 1000 as 10000.
        Type(Edit("EditTn1"), Local("25.5"), Qt::Key_Return);
        Type(Edit("EditHsens"), Local("1000"), Qt::Key_Return);
        Type(Edit("EditIdDt4"), QStringLiteral("0102030405060708"), Qt::Key_Return);
        Type(Edit("EditVersion"), QStringLiteral("ВЕРСИЯ 2"), Qt::Key_Return);
        // timer1 stays off while the window is open; closing turns it on.
        QVERIFY(!timer1->Enabled());
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QVERIFY(timer1->Enabled());
        QVERIFY(messages.isEmpty());

        // A fresh SystemState read back from the ini file shows what the close saved.
        SystemState saved;
        LoadConfig(state->IniPath, saved);
        QCOMPARE(saved.Tanks[0].Tn[0], 255);
        QCOMPARE(saved.Tanks[0].Hsens, 10000u);
        QCOMPARE(saved.Tanks[0].IDT[3], (SensorId{1, 2, 3, 4, 5, 6, 7, 8}));
        // Version is padded with spaces to 10 characters: the 8 characters typed plus two spaces.
        QCOMPARE(saved.Tanks[0].Version, ScreenToCp1251(QStringLiteral("ВЕРСИЯ 2  ")));
        // The close recounts the sensors: tank 1 now has one thermometer identifier, and tank 2
        // was never edited.
        QCOMPARE(Tank(1).NumDT, 1);
        QCOMPARE(Tank(2).NumDT, 0);
    }

    void aFailedSaveIsReportedLikeTheMainWindows() {
        // A directory at the ini path makes the save fail.
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("Sondrix.ini")));  // cannot be written
        Show();
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QCOMPARE(messages.size(), 1);
        // Saving again gives the same failure status, from which the expected message text is
        // built.
        const FileStatus error = SaveConfig(state->IniPath, *state);
        QCOMPARE(messages.first(), SaveFailureText(state->IniPath, error));
        QVERIFY(messages.first().contains("Sondrix.ini"));
        // A failed save still turns timer1 on.
        QVERIFY(timer1->Enabled());
    }

    void escapeDoesNotCloseWithoutSaving() {
        Show();
        // Escape in an edit leaves the window open, writes no ini file and leaves timer1 off.
        QTest::keyClick(Edit("EditTn1"), Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QVERIFY(!QFile::exists(QString::fromStdString(state->IniPath)));
        QVERIFY(!timer1->Enabled());
    }

    // Renders the window at its fixed size; with SONDRIX_SCREENSHOT_DIR set the picture is kept.
    void windowRenders() {
        // Filling tank 1 gives every edit a value to show in the picture.
        FillDistinct(Tank(1), 0);
        Tank(1).Table = "/opt/sondrix/tables/tank1.txt";
        Show();
        const QPixmap picture = window->grab();
        // Dividing by the device pixel ratio compares the size in logical pixels, whatever the
        // screen scale.
        QCOMPARE(picture.size() / picture.devicePixelRatio(), QSize(858, 308));
        const QByteArray dir = qgetenv("SONDRIX_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(picture.save(QDir(QString::fromLocal8Bit(dir)).filePath("tank-window.png")));
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TFTankActionsTest)
#include "TFTankActionsTest.moc"
