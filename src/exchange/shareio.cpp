#include "exchange/shareio.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace {
double secondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}
} // namespace

struct ShareIo::Shared {
    struct Job {
        int key; // -1: not a posted job
        std::function<void()> work;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> queue;
    std::set<int> postedKeys;
    bool busy = false;
    bool stop = false;
    // Given up on: its call hung, a fresh worker has taken the queue over. The thread ends once
    // the call returns, and runs nothing more.
    bool abandoned = false;
    Clock::time_point busySince;
    double last = 0;

    void loop() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stop || !queue.empty(); });
            if (stop)
                return;
            Job job = std::move(queue.front());
            queue.pop_front();
            if (job.key >= 0)
                postedKeys.erase(job.key);
            busy = true;
            busySince = Clock::now();
            lock.unlock();
            job.work();
            lock.lock();
            busy = false;
            if (abandoned)
                return;
            last = secondsSince(busySince);
            if (queue.empty())
                idle.notify_all();
        }
    }
};

void ShareIo::replaceHungWorker() {
    // Called with m_shared->mutex held.
    Shared& old = *m_shared;
    if (!old.busy || secondsSince(old.busySince) <= kHungSeconds)
        return;
    auto fresh = std::make_shared<Shared>();
    fresh->queue = std::move(old.queue);
    fresh->postedKeys = std::move(old.postedKeys);
    fresh->last = secondsSince(old.busySince);
    old.queue.clear();
    old.postedKeys.clear();
    old.abandoned = true;
    old.idle.notify_all();
    ++m_replaced;
    std::thread([s = fresh] { s->loop(); }).detach();
    // The old thread keeps its own state alive through its shared pointer.
    m_shared = fresh;
    m_shared->mutex.lock(); // the caller unlocks the mutex it locked: hand it the new one
    old.mutex.unlock();
}

ShareIo::ShareIo() : m_shared(std::make_shared<Shared>()) {
    std::thread([s = m_shared] { s->loop(); }).detach();
}

ShareIo::~ShareIo() {
    // A job hanging on the share must not hold up the program's end: the thread owns its state
    // and ends by itself once the hanging call returns.
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->stop = true;
    m_shared->queue.clear();
    m_shared->wake.notify_all();
}

bool ShareIo::run(std::function<void()> job, int limitMs) {
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    {
        m_shared->mutex.lock();
        replaceHungWorker();
        std::lock_guard<std::mutex> lock(m_shared->mutex, std::adopt_lock);
        if (m_shared->busy && secondsSince(m_shared->busySince) * 1000 > limitMs)
            return false;
        m_shared->queue.push_back({-1, [job = std::move(job), done] {
                                       job();
                                       std::lock_guard<std::mutex> l(done->mutex);
                                       done->done = true;
                                       done->cv.notify_all();
                                   }});
        m_shared->wake.notify_all();
    }
    std::unique_lock<std::mutex> lock(done->mutex);
    return done->cv.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return done->done; });
}

void ShareIo::post(int key, std::function<void()> job) {
    m_shared->mutex.lock();
    replaceHungWorker();
    std::lock_guard<std::mutex> lock(m_shared->mutex, std::adopt_lock);
    if (!m_shared->postedKeys.insert(key).second)
        return;
    m_shared->queue.push_back({key, std::move(job)});
    m_shared->wake.notify_all();
}

void ShareIo::drain() {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->idle.wait(lock, [this] { return m_shared->queue.empty() && !m_shared->busy; });
}

double ShareIo::busySeconds() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->busy ? secondsSince(m_shared->busySince) : 0.0;
}

int ShareIo::replacedWorkers() const {
    return m_replaced;
}

double ShareIo::lastSeconds() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->last;
}
