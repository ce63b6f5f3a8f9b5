#include "serial/Handover.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <new>
#include <type_traits>

namespace serial {

namespace {

// The blocks of steps that have run, kept for the steps to come. Steps are made on the link's
// threads and end on the main thread, maybe after their link has gone, so the blocks belong to
// no link. What comes back beyond the reserve goes back to the heap.
class StepBlocks {
public:
    void Stock(std::size_t blocks, std::size_t size) {
        for (std::size_t i = 0; i < blocks; ++i)
            Give(::operator new(size));
    }

    void* Take(std::size_t size) {
        {
            std::lock_guard lock(mutex_);
            if (kept_ != nullptr) {
                Block* block = kept_;
                kept_ = block->next;
                --count_;
                return block;
            }
        }
        return ::operator new(size);
    }

    void Give(void* memory) noexcept {
        {
            std::lock_guard lock(mutex_);
            if (count_ < Reserve) {
                kept_ = ::new (memory) Block{kept_};
                ++count_;
                return;
            }
        }
        ::operator delete(memory);
    }

private:
    static constexpr std::size_t Reserve = 16;
    struct Block {
        Block* next;
    };

    std::mutex mutex_;
    Block* kept_ = nullptr;
    std::size_t count_ = 0;
};

// Nothing to do at exit: the blocks kept stay reachable from here, and a step that ends later
// still finds its way back.
constinit StepBlocks RecycledBlocks;
static_assert(std::is_trivially_destructible_v<StepBlocks>);

// A step as it waits to run on the main thread. It holds its session weakly: locked there, the
// handle finds the session or nothing.
struct PostedStep {
    std::weak_ptr<LinkStepTarget> target;
    LinkStep step;
    bool writeSucceeded;

    void operator()() const {
        if (const std::shared_ptr<LinkStepTarget> session = target.lock())
            session->RunStep(step, writeSucceeded);
    }

    // std::function keeps a step that holds a weak_ptr on the heap; its blocks are recycled, so
    // that once the link runs, posting allocates nothing.
    static void* operator new(std::size_t size) {
        return size == sizeof(PostedStep) ? RecycledBlocks.Take(size) : ::operator new(size);
    }
    static void operator delete(void* memory, std::size_t size) noexcept {
        if (size == sizeof(PostedStep))
            RecycledBlocks.Give(memory);
        else
            ::operator delete(memory);
    }
};

static_assert(sizeof(PostedStep) >= sizeof(void*));

}  // namespace

Handover::Handover() {
    // A thread may post its next step while the main thread still holds the last one, so each
    // hand-over has two steps alive at most. Stocked now, at the open, their blocks keep the
    // reply path free of allocations from the first request on.
    RecycledBlocks.Stock(2, sizeof(PostedStep));
}

bool Handover::Run(MainThreadRunner& mainThread, const std::weak_ptr<LinkStepTarget>& target,
                   LinkStep step, bool writeSucceeded) {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return false;
        done_ = false;
    }
    try {
        mainThread.Post(PostedStep{target, step, writeSucceeded});
    } catch (const std::exception&) {
        // The step never reaches the main thread; the batch or result is lost like a line error.
        return true;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ || cancelled_; });
    return !cancelled_;
}

void Handover::Complete() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_one();
}

void Handover::Cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_one();
}

}  // namespace serial
