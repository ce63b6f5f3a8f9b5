#include <QTest>
#include <QTimer>

#include <csignal>
#include <stdexcept>

#include "ui/Messages.h"
#include "station/SignalCloser.h"
#include "ui/SondrixApplication.h"

namespace {

// Throws from its event handler, as a faulty handler deep in the program might.
class Thrower : public QObject {
public:
    static constexpr QEvent::Type ThrowException = QEvent::User;
    static constexpr QEvent::Type ThrowOther = static_cast<QEvent::Type>(QEvent::User + 1);

protected:
    bool event(QEvent* event) override {
        if (event->type() == ThrowException) throw std::runtime_error("Ошибка в обработчике");
        if (event->type() == ThrowOther) throw 42;
        return QObject::event(event);
    }
};

}  // namespace

// The application object and the signal hand-over, in a process of their own.
class ApplicationTest : public QObject {
    Q_OBJECT

    QStringList messages;

private slots:
    void initTestCase() {
        SetMessageHook([this](const QString& text) { messages << text; });
    }

    void anEscapingExceptionIsShownAndTheLoopGoesOn() {
        Thrower thrower;
        QCoreApplication::postEvent(&thrower, new QEvent(Thrower::ThrowException));
        QCoreApplication::postEvent(&thrower, new QEvent(Thrower::ThrowOther));
        bool laterEventRan = false;
        QTimer::singleShot(0, &thrower, [&] { laterEventRan = true; });
        QTRY_VERIFY_WITH_TIMEOUT(laterEventRan, 2000);
        QCOMPARE(messages, (QStringList{QStringLiteral("Ошибка в обработчике"), QString()}));
    }

    void eachClosingSignalReachesTheMainLoop() {
        int calls = 0;
        SignalCloser closer([&calls] { ++calls; });
        QVERIFY(closer.Active());
        int expected = 0;
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            std::raise(signal);
            ++expected;
            QTRY_COMPARE_WITH_TIMEOUT(calls, expected, 2000);
        }
    }
};

int main(int argc, char** argv) {
    SondrixApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
