#pragma once

#include <functional>
#include <memory>

// One thread that does every file call on the shared database folder for a desk. A network
// share can hang for seconds; the window's thread hands its calls over and waits only a short
// while, so typing and local lookups go on while the share hangs. A call that is still running
// when its caller stops waiting runs on to its end on this thread: a job therefore owns what it
// touches (captured by value or through a shared pointer).
//
// A call that never returns (a hard-mounted share that hangs) would hold every later call up:
// once the running call has hung for more than kHungSeconds, the next caller gets a fresh
// worker that takes the waiting calls over. The hung worker runs nothing more once its call
// returns; what that call found is dropped with it.
class ShareIo {
public:
    ShareIo();
    ~ShareIo();
    ShareIo(const ShareIo&) = delete;
    ShareIo& operator=(const ShareIo&) = delete;

    // Runs the job and waits at most limitMs for it. True when it finished in time. A job is
    // refused at once (false) while an earlier one has hung longer than limitMs.
    bool run(std::function<void()> job, int limitMs);
    // Queues the job without waiting; a job of the same key still waiting is not queued twice.
    void post(int key, std::function<void()> job);
    // Blocks until every queued job has run (tests).
    void drain();

    // How long the job now running has run, in seconds; 0 when the thread is idle.
    double busySeconds() const;
    // How long the last finished job ran, in seconds.
    double lastSeconds() const;
    // How many hung workers were given up on.
    int replacedWorkers() const;

    static constexpr double kHungSeconds = 10;

private:
    struct Shared;
    // Gives up on a worker whose call has hung too long (with its mutex held; returns with the
    // new worker's mutex held instead).
    void replaceHungWorker();
    std::shared_ptr<Shared> m_shared;
    int m_replaced = 0;
};
