#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>
#include <stdexcept>

#include "station/SignalCloser.h"
#include "ui/Messages.h"
#include "ui/SondrixApplication.h"

using namespace station;
using namespace ui;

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

// What f writes to stderr.
template <class F>
QByteArray Stderr(F f) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_NONBLOCK) != 0) return "no pipe";
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    f();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(pipeEnds[1]);
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(pipeEnds[0]);
    return out;
}

// The text of the message box open at the moment, if any; closes it.
QString TakeBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return {};
    const QString text = box->text();
    box->done(QMessageBox::Ok);
    return text;
}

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

    // Once the program is ending, a signal neither reaches the closer nor kills the process.
    void aRetiredCloserLeavesTheSignalsIgnored() {
        int calls = 0;
        {
            SignalCloser closer([&calls] { ++calls; });
            closer.Retire();
            std::raise(SIGTERM);
            std::raise(SIGHUP);
            QTest::qWait(50);
        }
        std::raise(SIGINT);  // after the closer is gone too
        QCOMPARE(calls, 0);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            std::signal(signal, SIG_DFL);
    }

    // Ended by a signal, the program reports on stderr too, and a report means a failed end.
    void anUnattendedMessageGoesToStderrAndFailsTheEnd() {
        QCOMPARE(SondrixApplication::ExitStatus(), 0);
        BeginUnattended();
        QVERIFY(Unattended());
        QCOMPARE(SondrixApplication::ExitStatus(), 0);
        const QByteArray err = Stderr([] { ShowMessage(nullptr, QStringLiteral("Не сохранено")); });
        QCOMPARE(err, QByteArray("Sondrix: Не сохранено\n"));
        QCOMPARE(messages.last(), QStringLiteral("Не сохранено"));
        QCOMPARE(SondrixApplication::ExitStatus(), SondrixApplication::FailedEndStatus);
        EndUnattended();
        QCOMPARE(SondrixApplication::ExitStatus(), 0);
    }

    // Without a screen (offscreen) an unattended message opens no box at all.
    void anUnattendedMessageOpensNoBoxWithoutAScreen() {
        const MessageHook hook = SetMessageHook({});
        BeginUnattended();
        QString seen;
        QTimer::singleShot(0, [&seen] { seen = TakeBox(); });
        Stderr([] { ShowMessage(nullptr, QStringLiteral("Нет экрана")); });
        QTest::qWait(20);
        EndUnattended();
        SetMessageHook(hook);
        QCOMPARE(seen, QString());
    }

    // Where there is someone to see it, the box shows the text and closes by itself.
    void aTimedBoxClosesByItself() {
        QString seen;
        QTimer::singleShot(0, [&seen] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                seen = box->text();
        });
        QTimer rescue;  // closes the box only should it stay
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, [] { TakeBox(); });
        rescue.start(10000);
        QElapsedTimer clock;
        clock.start();
        ShowTimedMessage(nullptr, QStringLiteral("Закроется сам"), 300);
        QVERIFY2(clock.elapsed() < 5000, "the box waited for someone to close it");
        QCOMPARE(seen, QStringLiteral("Закроется сам"));
    }
};

int main(int argc, char** argv) {
    SondrixApplication app(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ApplicationTest.moc"
