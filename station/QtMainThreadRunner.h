#pragma once

#include <QObject>

#include "serial/MainThread.h"

namespace station {

// Runs the serial link's steps on the Qt main thread through queued calls. Steps still queued
// when the runner goes away are dropped with it, so none reaches a window that is gone.
class QtMainThreadRunner : public serial::MainThreadRunner {
public:
    QtMainThreadRunner();
    void Post(std::function<void()> step) override;

private:
    QObject context_;
};

}  // namespace station
