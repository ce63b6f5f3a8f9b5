#include "station/QtMainThreadRunner.h"

#include <QCoreApplication>
#include <QThread>

using namespace serial;

namespace station {

QtMainThreadRunner::QtMainThreadRunner() {
    // Queued calls run in the thread of their context object: the main thread, whoever
    // creates the runner.
    if (QCoreApplication::instance()) context_.moveToThread(QCoreApplication::instance()->thread());
}

void QtMainThreadRunner::Post(std::function<void()> step) {
    QMetaObject::invokeMethod(&context_, std::move(step), Qt::QueuedConnection);
}

}  // namespace station
