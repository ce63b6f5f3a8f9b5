/*
 * Checks that Qt's built-in texts appear in Russian once the program's application object exists,
 * and that the program's own file dialog for a calibration table fits its columns on screen. The
 * dialog is run through the window's dialog runner. The runner shows it, records its texts and
 * sizes into a `ChooserLook` through `Look`, and hides it. `Look` waits until `Fits` holds or ten
 * seconds pass, so a slow folder load does not fail the check early. The last test removes the
 * installed translator, checks the English fallback, and installs the catalogue again.
 */
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTranslator>
#include <QTreeView>

#include "TankWindowFixture.h"
#include "ui/QtTranslations.h"
#include "ui/SondrixApplication.h"

using namespace model;
using namespace hostlink;
using namespace ui;

namespace {

QString Cancel() {
    // Uses the context and source text of Qt's standard Cancel button, so the result shows whether
    // Qt's catalogue is installed.
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// What the table chooser looked like once its folder had loaded.
struct ChooserLook {
    bool loaded = false;
    bool ownDialog = false;
    // Empty for a label the dialog does not have.
    QStringList labels;   // look in, file name, file type
    QStringList buttons;  // of the button box, in order
    QStringList headings;
    QList<int> widths;
    QList<int> headingWants;
    QList<int> contentWants;
    int listLength = 0;
    int listRoom = 0;
    int placesWant = 0;
    int placesRoom = 0;
    QRect frame;
    QRect screen;
};

QString LabelText(const QFileDialog& dialog, const char* name) {
    const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// The fit that the chooser aims at: every column shows its heading and its entries, and the
// places on the left show their names.
bool Fits(const QFileDialog& dialog) {
    const auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    // An empty list means the folder has not loaded yet, and column widths are not final until it
    // has.
    if (!list || !places || list->model()->rowCount(list->rootIndex()) == 0) return false;
    const QHeaderView* header = list->header();
    // `QTreeView` keeps `sizeHintForColumn` protected, so it is called through the base class
    // where it is public.
    const QAbstractItemView& view = *list;
    for (int c = 0; c < header->count(); ++c) {
        if (header->sectionSize(c) < header->sectionSizeHint(c)) return false;
        // The first column is only held to its heading, not to its entries.
        if (c > 0 && header->sectionSize(c) < view.sizeHintForColumn(c)) return false;
    }
    const QAbstractItemView& placesView = *places;
    // The columns must fit side by side without horizontal scrolling, and the widest place name
    // must fit the sidebar.
    return header->length() <= list->viewport()->width() &&
           placesView.sizeHintForColumn(0) <= places->viewport()->width();
}

ChooserLook Look(QFileDialog& dialog) {
    ChooserLook look;
    // Waits up to ten seconds and records the outcome rather than failing, so the test can report
    // which measure was off.
    look.loaded = QTest::qWaitFor([&dialog] { return Fits(dialog); }, 10000);
    // Only Qt's own widget dialog has the child widgets looked up here; a native dialog would
    // yield empty lists.
    look.ownDialog = dialog.testOption(QFileDialog::DontUseNativeDialog);
    look.labels = {LabelText(dialog, "lookInLabel"), LabelText(dialog, "fileNameLabel"),
                   LabelText(dialog, "fileTypeLabel")};
    if (const auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        for (const QAbstractButton* button : box->buttons())
            look.buttons << button->text();
    }
    const auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    // Without the list and sidebar the look keeps only the texts gathered so far.
    if (!list || !places) return look;
    const QHeaderView* header = list->header();
    const QAbstractItemView& view = *list;
    for (int c = 0; c < header->count(); ++c) {
        look.headings << list->model()->headerData(c, Qt::Horizontal).toString();
        look.widths << header->sectionSize(c);
        look.headingWants << header->sectionSizeHint(c);
        look.contentWants << view.sizeHintForColumn(c);
    }
    look.listLength = header->length();
    look.listRoom = list->viewport()->width();
    // The same access cast as for the tree view.
    look.placesWant = static_cast<const QAbstractItemView&>(*places).sizeHintForColumn(0);
    look.placesRoom = places->viewport()->width();
    look.frame = dialog.frameGeometry();
    // The available geometry excludes areas like task bars, so the frame must fit within the
    // usable screen.
    look.screen = dialog.screen()->availableGeometry();
    return look;
}

}  // namespace

// Qt's own texts in the program's language, once the application object is set up; and the
// calibration table chooser, at a size that shows its columns.
class QtTextsTest : public TankWindowFixture {
    Q_OBJECT

private slots:
    // Stops the program after each test that started it.
    void cleanup() { Stop(); }

    void messageBoxesSpeakRussian() {
        // No program is started here; the texts come from the translator the application object
        // installed.
        QCOMPARE(Cancel(), QStringLiteral("Отмена"));
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Sondrix"), QStringLiteral("Текст"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Копировать"));
    }

    void theTableChooserSpeaksRussianAndShowsEveryColumn() {
        Start();
        // A name with Cyrillic letters and a space, so the chooser opens on a folder holding a
        // file with such a name.
        QFile table(FilePath(QStringLiteral("резервуар 1.txt")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.close();
        // `encodeName` gives the name in the file system's local encoding, which is how the tank's
        // table path is stored.
        Tank(1).Table = QFile::encodeName(table.fileName()).toStdString();
        ChooserLook look;
        // Replaces running the dialog: the dialog is shown, measured and hidden, and the false
        // return is what the window gets back.
        window->SetDialogRunner([&look](QFileDialog& dialog) {
            dialog.show();
            look = Look(dialog);
            dialog.hide();
            return false;
        });
        Show();
        // The tank window's "Button2" opens the chooser, and the runner above records its look
        // before the click returns.
        QTest::mouseClick(Find<QPushButton>("Button2"), Qt::LeftButton);

        QVERIFY(look.ownDialog);
        QCOMPARE(look.labels,
                 (QStringList{QStringLiteral("Перейти к:"), QStringLiteral("&Имя файла:"),
                              QStringLiteral("Типы файлов:")}));
        // Exactly two buttons in the box, in this order: open and cancel.
        QCOMPARE(look.buttons, (QStringList{QStringLiteral("&Открыть"), QStringLiteral("Отмена")}));
        QCOMPARE(look.headings,
                 (QStringList{QStringLiteral("Имя"), QStringLiteral("Размер"),
                              QStringLiteral("Тип"), QStringLiteral("Дата изменения")}));
        QVERIFY2(look.loaded, "the folder never loaded, or the columns never fitted");
        for (int c = 0; c < look.widths.size(); ++c) {
            const QString column = look.headings[c];
            QVERIFY2(look.widths[c] >= look.headingWants[c], qPrintable(column));
            // Column 0 is held only to its heading, as in `Fits`.
            if (c > 0) QVERIFY2(look.widths[c] >= look.contentWants[c], qPrintable(column));
        }
        QVERIFY2(look.listLength <= look.listRoom,
                 qPrintable(QStringLiteral("%1 > %2").arg(look.listLength).arg(look.listRoom)));
        QVERIFY(look.placesWant <= look.placesRoom);
        // The whole frame, title bar included, lies within the usable screen area.
        QVERIFY(look.screen.contains(look.frame));
    }

    // The last: it takes the catalogue away and puts it back.
    void withoutTheCatalogueQtStaysEnglishAndRuns() {
        QCoreApplication& app = *QCoreApplication::instance();
        const QList<QTranslator*> installed =
            app.findChildren<QTranslator*>(Qt::FindDirectChildrenOnly);
        // Exactly one translator must be a direct child of the application, so it is the Qt
        // catalogue.
        QCOMPARE(installed.size(), 1);
        for (QTranslator* translator : installed) {
            // The translator is uninstalled before it is deleted, so the application holds no
            // dangling pointer.
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        QCOMPARE(Cancel(), QStringLiteral("Cancel"));

        QTemporaryDir empty;
        // A folder with no catalogue makes the install report false and add no translator.
        QVERIFY(!InstallQtTranslations(app, empty.path()));
        QVERIFY(app.findChildren<QTranslator*>(Qt::FindDirectChildrenOnly).isEmpty());
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Sondrix"), QStringLiteral("Текст"),
                        QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));

        // The default location installs the catalogue again, restoring the state the other tests
        // expect.
        QVERIFY(InstallQtTranslations(app));
        QCOMPARE(Cancel(), QStringLiteral("Отмена"));
    }
};

// A hand-written main makes the program's own application class the one under test, since it is
// what sets up Qt's translations.
int main(int argc, char** argv) {
    SondrixApplication app(argc, argv);
    QtTextsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "QtTextsTest.moc"
