#pragma once

#include <functional>

namespace serial {

// Runs steps on the program's main thread. The app implements it with Qt; tests with a small
// loop of their own. Post must be callable from any thread and must return at once.
class MainThreadRunner {
public:
    virtual ~MainThreadRunner() = default;
    virtual void Post(std::function<void()> step) = 0;
};

}  // namespace serial
