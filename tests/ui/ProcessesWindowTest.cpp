/*
 * Drives the processes window through its widgets as an operator would, then checks the outcome in
 * three places: the station's process store, its scenario player, and the window's own labels and
 * table. Each test starts the program with a tank description and shows the main window. It then
 * opens this window from the menu action. Helpers find controls by object name and type with key
 * clicks, so focus, selection and group-box enabling behave as they do for a person. The fixture
 * collects shown messages in `messages`, which tests expect empty or holding one text. The station
 * and `window->Tank()` count tanks from zero; the combo box and scenario files count from one.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <array>

#include "MainWindowFixture.h"
#include "ui/TFProcesses.h"

using namespace model;
using namespace hostlink;
using namespace faults;
using namespace monitor;
using namespace config;
using namespace serial;
using namespace station;
using namespace ui;

// The "Процессы" window opened from the main window's menu: the tanks' processes and the
// scenario, through the station only.
class ProcessesWindowTest : public MainWindowFixture {
    Q_OBJECT

    TFProcesses* window = nullptr;

    // Tanks 1 and 2 are 3000.0 mm tall.
    void Open() {
        Start(TallTank() + QStringLiteral("[TANK2]\nHsens=30000\n"));
        Show();
        // The program must have opened its port and sent its first frame within 3000 ms before the
        // window is opened, so the test starts from a running connection.
        QCOMPARE(host->ReadFrame(3000), Frame("@0083029100"));
        // Runs the dispatcher's timer handler once directly rather than waiting for the timer to
        // fire.
        station->HostDispatcher().Timer1Timer();
        Find<QAction>("N_Processes")->trigger();
        // The action creates or shows the window; the pointer is only fetched afterwards, so it is
        // not available before `trigger`.
        window = form->Processes().Processes();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // Shown at once after the main window, it may not be the active one yet.
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
    }

    template <class T>
    T* Control(const char* name) const {
        // Looks the control up among all the window's descendants by object name; the warning puts
        // the missing name in the log, since the result is null then.
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found) qWarning("no control %s", name);
        return found;
    }

    // Replaces a field's text as an operator does, without confirming it. The fields of a part
    // take text only while the part is picked.
    void Fill(const char* editName, const QString& text) {
        // Focus, select-all and Backspace empty the field the way keys do, so no `setText`
        // bypasses the field's own handling. No Enter is pressed.
        QLineEdit* edit = Control<QLineEdit>(editName);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    void Pick(const char* group, bool on = true) {
        // A checkable group box enables or disables its children with its check state, which is
        // what makes the part's fields writable.
        QGroupBox* box = Control<QGroupBox>(group);
        box->setChecked(on);
    }

    void Click(const char* button) {
        QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
    }

    QString Field(const char* editName) const { return Control<QLineEdit>(editName)->text(); }
    QString State() const { return Control<QLabel>("ProcessStateLabel")->text(); }
    QString TableText(int tank, int column) const {
        // A cell that has never been filled has no item, and reads as an empty string rather than
        // a null dereference.
        const QTableWidgetItem* item = Control<QTableWidget>("ProcessTable")->item(tank, column);
        return item ? item->text() : QString();
    }
    // The numbers in braces as the locale writes them.
    static QString Localised(const char* pattern) {
        QString text = QString::fromUtf8(pattern);
        // Captures what lies between a pair of braces, stopping at the first closing one. The loop
        // rewrites the first match each pass until none is left. For example, "от {0} до {3000}
        // мм" becomes "от " + Local("0") + " до " + Local("3000") + " мм".
        static const QRegularExpression number(QStringLiteral("\\{([^}]*)\\}"));
        for (QRegularExpressionMatch m = number.match(text); m.hasMatch(); m = number.match(text))
            text.replace(m.capturedStart(), m.capturedLength(), Local(m.captured(1)));
        return text;
    }

    // The table's columns: the level, then product, water, temperature, density.
    static constexpr int LevelColumn = 0;
    static constexpr int ProductColumn = 1;
    static constexpr int WaterColumn = 2;

private slots:
    // Runs after every test slot. The pointer is reset so the next test gets its window afresh
    // from Open or the menu.
    void cleanup() {
        window = nullptr;
        Stop();
    }

    void opensFromTheMenuOnTheSelectedTank() {
        Start(TallTank());
        Show();
        // The fourth tank button is picked first, so the window must open on that tank rather than
        // on the first.
        QTest::mouseClick(Find<QAbstractButton>("SpeedButtonTank4"), Qt::LeftButton);
        QAction* item = Find<QAction>("N_Processes");
        QCOMPARE(item->text(), QStringLiteral("Процессы"));
        QVERIFY(Find<QMenu>("N_Settings")->actions().contains(item));
        item->trigger();
        window = form->Processes().Processes();
        QVERIFY(window->isVisible());
        // The window is modeless, so the main window stays usable while it is open.
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Процессы"));
        // Button 4 gives index 3, while the combo box shows the one-based number "4".
        QCOMPARE(window->Tank(), 3);
        QCOMPARE(Control<QComboBox>("TankBox")->currentText(), QStringLiteral("4"));
        // A tank with no part switched on reads "Остановлен" (stopped), and every part column in
        // the table shows a dash.
        QCOMPARE(State(), QStringLiteral("Остановлен"));
        QCOMPARE(TableText(0, LevelColumn), Local("2000.0"));
        QCOMPARE(TableText(0, ProductColumn), QStringLiteral("—"));
        // With no scenario loaded, the state reads "не загружен" and its start button stays
        // disabled.
        QCOMPARE(Control<QLabel>("ScenarioStateLabel")->text(), QStringLiteral("не загружен"));
        QVERIFY(!Control<QPushButton>("ScenarioStartButton")->isEnabled());
    }

    // Start takes the fields and the picked parts to the station; stop ends every part and
    // keeps the settings; the window shows the state of each tank.
    void startsAndStopsThroughTheStation() {
        Open();
        // Index 1 in the combo box is the second tank, matching `station->Processes().Get(1)`
        // below.
        Control<QComboBox>("TankBox")->setCurrentIndex(1);
        QCOMPARE(window->Tank(), 1);
        Pick("ProductGroup");
        Pick("TemperatureGroup");
        Fill("LevelRateEdit", Local("60"));
        Fill("ProductTargetEdit", Local("2500.5"));
        Fill("TemperatureTargetEdit", Local("-12.5"));
        Fill("TimeConstantEdit", Local("120"));
        Click("StartButton");
        // Any message here would mean the start was refused, and the joined texts are printed to
        // show why.
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));

        const TankProcess& p = station->Processes().Get(1);
        QVERIFY(p.product.on);
        QCOMPARE(p.product.levelRateMmMin, 60.0);
        // The product target is optional in the store, since an empty field means no target; a
        // typed value arrives wrapped.
        QCOMPARE(p.product.targetMm, std::optional<double>(2500.5));
        QVERIFY(p.temperature.on);
        QCOMPARE(p.temperature.targetC, -12.5);
        QCOMPARE(p.temperature.timeConstantS, 120.0);
        // Parts left unpicked stay off even though their fields hold defaults.
        QVERIFY(!p.water.on);
        QVERIFY(!p.density.on);
        QVERIFY(station->Processes().AnyRunning());
        QVERIFY(!station->Processes().Get(0).AnyOn());
        // The state label lists only the parts that are on, in the order product, temperature.
        QCOMPARE(State(), QStringLiteral("Работает: продукт, температура"));
        QCOMPARE(TableText(1, ProductColumn), QStringLiteral("вкл"));
        QCOMPARE(TableText(1, WaterColumn), QStringLiteral("—"));
        // The first tank is untouched by a start on the second, so its row keeps its dashes.
        QCOMPARE(TableText(0, ProductColumn), QStringLiteral("—"));

        // Another tank shows its own settings; back on tank 2 the started ones.
        Control<QTableWidget>("ProcessTable")->setCurrentCell(0, 0);
        // Selecting a table row switches the window to that tank: row 0 is the first tank, whose
        // rate was never set and so reads "0".
        QCOMPARE(window->Tank(), 0);
        QCOMPARE(Field("LevelRateEdit"), Local("0"));
        QVERIFY(!Control<QGroupBox>("ProductGroup")->isChecked());
        QCOMPARE(State(), QStringLiteral("Остановлен"));
        // `ShowTank` switches back by index, the same way a row selection does.
        window->ShowTank(1);
        QCOMPARE(Field("ProductTargetEdit"), Local("2500.5"));
        QVERIFY(Control<QGroupBox>("ProductGroup")->isChecked());

        Click("StopButton");
        // Stop switches every part of this tank off and leaves no tank running, since only this
        // one was started.
        QVERIFY(!station->Processes().Get(1).AnyOn());
        QVERIFY(!station->Processes().AnyRunning());
        // The settings survive the stop: the rate of 60 is still stored.
        QCOMPARE(station->Processes().Get(1).product.levelRateMmMin, 60.0);
        QCOMPARE(State(), QStringLiteral("Остановлен"));
        QCOMPARE(TableText(1, ProductColumn), QStringLiteral("—"));
        // The parts stay picked for the next start.
        QVERIFY(Control<QGroupBox>("ProductGroup")->isChecked());
        // Starting again with the same picked parts switches the product part back on without
        // retyping anything.
        Click("StartButton");
        QVERIFY(station->Processes().Get(1).product.on);

        // Stop all ends the processes of every tank, not just the shown one.
        Click("StopAllButton");
        QVERIFY(!station->Processes().AnyRunning());
    }

    // A value that does not read, or lies outside what the tank can hold, is named in a
    // message; nothing is started and the field takes the focus.
    void aBadValueIsRefused_data() {
        // One row per refused value: the field's object name, the text typed into it, and the one
        // message expected.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");  // numbers in braces as the locale writes them
        // The brace groups in the messages go through `Localised`. The seed limits 0 and
        // 4294967295 and the typed "4294967296" are written without braces, so they are expected
        // exactly as written. Each range matches the tank the test opens, so 3000.1 is refused
        // just above its 3000 mm height.
        const QList<std::array<const char*, 3>> rows = {
            {"ProductFlowEdit", "abc",
             "Расход продукта: «abc» — нужно число от {-100000} до {100000} м3/ч."},
            {"ProductTargetEdit", "3000.1",
             "Целевой уровень продукта: «{3000.1}» — нужно число от {0} до {3000} мм. Пусто — "
             "без цели."},
            {"WaterTargetEdit", "100.5",
             "Целевой уровень подтоварной воды: «{100.5}» — нужно число от {0} до {100} мм. "
             "Пусто — без цели."},
            {"TemperatureTargetEdit", "50.1",
             "Целевая температура: «{50.1}» — нужно число от {-40} до {50} °C."},
            {"TimeConstantEdit", "0",
             "Постоянная времени: «{0}» — нужно число от {0.1} до {10000000} с."},
            {"DensityTargetEdit", "699",
             "Целевая плотность: «{699}» — нужно число от {700} до {900} кг/м3. Пусто — без "
             "цели."},
            {"NoiseLevelEdit", "-1", "Шум уровня: «{-1}» — нужно число от {0} до {10000} мм."},
            {"NoiseSeedEdit", "4294967296",
             "Начальное число шума: «4294967296» — нужно целое число от 0 до 4294967295."},
            {"NoiseSeedEdit", "1.5",
             "Начальное число шума: «{1.5}» — нужно целое число от 0 до 4294967295."},
        };
        for (const auto& [edit, text, message] : rows) {
            // The row name joins field and text, so the two seed rows stay distinct.
            QTest::addRow("%s %s", edit, text)
                << QString::fromLatin1(edit) << QString::fromUtf8(text) << Localised(message);
        }
    }
    void aBadValueIsRefused() {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Open();
        // All four parts are picked so that every field, whichever the row names, is enabled and
        // checked on start.
        for (const char* part : {"ProductGroup", "WaterGroup", "TemperatureGroup", "DensityGroup"})
            Pick(part);
        // A copy of the first tank's process is taken, so the comparison after the refused start
        // sees any change at all.
        const TankProcess before = station->Processes().Get(0);
        const QByteArray name = edit.toLatin1();
        // The typed text also goes through `Local`, so a decimal like "3000.1" uses the locale's
        // separator and is refused for its value, not its format.
        Fill(name.constData(), Local(text));
        Click("StartButton");
        // Exactly one message, and it must match in full, including the field's label, the quoted
        // text and the range.
        QCOMPARE(messages, QStringList{message});
        QCOMPARE(station->Processes().Get(0), before);
        QVERIFY(!station->Processes().AnyRunning());
        // Focus goes back to the offending field, and its text is left as typed for the operator
        // to correct.
        QCOMPARE(QApplication::focusWidget(), Control<QLineEdit>(name.constData()));
        QCOMPARE(Field(name.constData()), Local(text));
    }

    void startingWithNothingPickedIsRefused() {
        Open();
        // The rate is typed while the part is picked and the part is then unpicked, so a filled
        // field alone does not count as something to start.
        Pick("ProductGroup");
        Fill("LevelRateEdit", Local("5"));
        Pick("ProductGroup", false);
        Click("StartButton");
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].startsWith(QStringLiteral("Не выбрано, что запускать")));
        // Nothing reached the station: the first tank still equals a default-made process.
        QCOMPARE(station->Processes().Get(0), TankProcess{});
    }

    // Settings changed elsewhere (a scenario, the control API) show at once, but a field the
    // operator has changed keeps their text until they start or pick another tank.
    void followsChangesElsewhereButKeepsTypedText() {
        Open();
        Pick("ProductGroup");
        Fill("LevelRateEdit", Local("12"));
        // Kept to check that a refresh from the station does not steal focus from the field being
        // typed in.
        QLineEdit* typing = Control<QLineEdit>("LevelRateEdit");
        TankProcess p;
        p.water.on = true;
        p.water.rateMmH = 5.0;
        p.product.levelRateMmMin = 99.0;
        // The change comes from the station side, not the window: water on at 5, and a product
        // rate of 99 that must not overwrite the typed 12.
        station->Processes().Set(0, p);
        // The untouched water field follows the station at once.
        QCOMPARE(Field("WaterRateEdit"), Local("5"));
        QCOMPARE(Field("LevelRateEdit"), Local("12"));
        QVERIFY(Control<QGroupBox>("WaterGroup")->isChecked());
        // The product part stays picked as the operator left it, although the station's product
        // part is off.
        QVERIFY(Control<QGroupBox>("ProductGroup")->isChecked());
        // The state reflects the station, not the picks: only water runs.
        QCOMPARE(State(), QStringLiteral("Работает: вода"));
        QCOMPARE(QApplication::focusWidget(), typing);

        // Picking another tank and back shows the settings again.
        window->ShowTank(1);
        window->ShowTank(0);
        // Switching tanks drops the typed text, so coming back shows the stored 99.
        QCOMPARE(Field("LevelRateEdit"), Local("99"));
    }

    QString WriteFile(const char* name, const QByteArray& text) {
        // Files are written into the fixture's temporary program folder, so each test run starts
        // with none of them.
        const QString path = folder->FilePath(QString::fromLatin1(name));
        QFile file(path);
        // An open failure or a short write gives an empty path rather than a partly written file's
        // path.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return {};
        return path;
    }
    QString ScenarioText(const char* label) const { return Control<QLabel>(label)->text(); }
    bool Enabled(const char* button) const { return Control<QPushButton>(button)->isEnabled(); }

    // Load, start, pause, go on and stop, with the scenario's state, time and step shown; the
    // processes a step starts show with the tanks.
    void playsAScenario() {
        Open();
        // Two steps on tank 1, which is index 0 in the store: switch product on at second 0, then
        // stop at second 3600. The last step's time sets the length shown as "1:00:00".
        const QString path = WriteFile("two-steps.json", R"({
            "name": "Two steps",
            "steps": [
                {"at": 0, "tanks": [1], "process": {"product": {"levelRateMmMin": 1}}},
                {"at": 3600, "tanks": [1], "stop": true}
            ]})");
        // Loading goes through the window, so the labels and buttons are checked as the window
        // sets them.
        window->LoadScenario(path);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        QCOMPARE(ScenarioText("ScenarioFileLabel"), QDir::toNativeSeparators(path));
        QCOMPARE(ScenarioText("ScenarioStateLabel"), QStringLiteral("готов к пуску"));
        QCOMPARE(ScenarioText("ScenarioTimeLabel"), QStringLiteral("0:00 из 1:00:00"));
        // No step has run yet: zero of the two steps.
        QCOMPARE(ScenarioText("ScenarioStepLabel"), QStringLiteral("0 из 2"));
        QVERIFY(Enabled("ScenarioStartButton"));
        // Pause and stop are only enabled once the scenario runs.
        QVERIFY(!Enabled("ScenarioPauseButton"));
        QVERIFY(!Enabled("ScenarioStopButton"));

        // The step at second 0 runs at once on start, so the product part is already on when the
        // click returns.
        Click("ScenarioStartButton");
        QCOMPARE(station->Player().CurrentState(), ScenarioPlayer::State::Running);
        QCOMPARE(ScenarioText("ScenarioStateLabel"), QStringLiteral("выполняется"));
        QCOMPARE(ScenarioText("ScenarioStepLabel"), QStringLiteral("1 из 2"));
        QVERIFY(station->Processes().Get(0).product.on);
        QCOMPARE(TableText(0, ProductColumn), QStringLiteral("вкл"));
        QCOMPARE(State(), QStringLiteral("Работает: продукт"));
        QVERIFY(Control<QGroupBox>("ProductGroup")->isChecked());
        // The window shows the process the scenario set, so the rate field reads the step's 1.
        QCOMPARE(Field("LevelRateEdit"), Local("1"));
        QVERIFY(!Enabled("ScenarioStartButton"));

        Click("ScenarioPauseButton");
        QCOMPARE(station->Player().CurrentState(), ScenarioPlayer::State::Paused);
        QCOMPARE(ScenarioText("ScenarioStateLabel"), QStringLiteral("пауза"));
        // While paused, the start button reads "Продолжить" (continue) and resumes the run rather
        // than starting it over.
        QCOMPARE(Control<QPushButton>("ScenarioStartButton")->text(), QStringLiteral("Продолжить"));
        QVERIFY(!Enabled("ScenarioPauseButton"));
        Click("ScenarioStartButton");
        QCOMPARE(station->Player().CurrentState(), ScenarioPlayer::State::Running);

        Click("ScenarioStopButton");
        // Stop returns the player to the ready state with the step count back at 0, and the start
        // button to "Пуск".
        QCOMPARE(station->Player().CurrentState(), ScenarioPlayer::State::Ready);
        QCOMPARE(ScenarioText("ScenarioStateLabel"), QStringLiteral("готов к пуску"));
        QCOMPARE(ScenarioText("ScenarioStepLabel"), QStringLiteral("0 из 2"));
        QCOMPARE(Control<QPushButton>("ScenarioStartButton")->text(), QStringLiteral("Пуск"));
        // The process the scenario started runs on.
        QVERIFY(station->Processes().Get(0).product.on);
    }

    // A file that is no scenario is named with the reason (the step and the field where there
    // is one), and changes nothing: the scenario loaded before stays.
    void aBadScenarioFileChangesNothing() {
        Open();
        // A one-step file loaded first; every failed load below must leave it as the player's
        // scenario.
        const QString good = WriteFile("good.json", R"({"steps": [{"at": 0, "wait": true}]})");
        window->LoadScenario(good);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        const QString badStep = WriteFile("bad-step.json", R"({"steps": [
            {"at": 0, "wait": true},
            {"at": 5, "tanks": [17], "stop": true}]})");
        // Three kinds of failure: a step naming tank 17, text cut off mid-array, and a path that
        // does not exist.
        const QStringList wrong = {badStep, WriteFile("broken.json", "{\"steps\": ["),
                                   folder->FilePath(QStringLiteral("missing.json"))};
        for (const QString& path : wrong) {
            messages.clear();
            window->LoadScenario(path);
            // The expected reason comes from the same loader and describer the program uses, so
            // the test checks the wording path without fixing every reason's text.
            const std::string reason = DescribeScenarioError(LoadScenarioFile(path).error);
            QVERIFY(!reason.empty());
            QCOMPARE(messages, QStringList{QStringLiteral("Сценарий не загружен: ") +
                                           QString::fromStdString(reason)});
            // The player still holds the good file in the ready state, and the file label still
            // names it.
            QCOMPARE(station->Player().Path(), good);
            QCOMPARE(station->Player().CurrentState(), ScenarioPlayer::State::Ready);
            QCOMPARE(ScenarioText("ScenarioFileLabel"), QDir::toNativeSeparators(good));
        }
        // For the bad step, the reason names step 2 counted from one, and the first entry of its
        // tanks list, as "tanks[0]".
        QVERIFY2(QString::fromStdString(DescribeScenarioError(LoadScenarioFile(badStep).error))
                     .startsWith(QStringLiteral("step 2, field \"tanks[0]\"")),
                 qPrintable(QString::fromStdString(
                     DescribeScenarioError(LoadScenarioFile(badStep).error))));
    }
};

// Creates the application object and runs every private slot of the test as a Qt test.
QTEST_MAIN(ProcessesWindowTest)
#include "ProcessesWindowTest.moc"
