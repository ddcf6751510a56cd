/*
 * Runs each job on a thread of its own and hands its result back as a callback for the thread that
 * collects it. One mutex guards the shared job list; the work itself runs without it, and the
 * worker takes it only to store the commit and mark the job done. Collecting joins and unlinks
 * finished jobs under the lock, then runs their commits in the order the jobs were started.
 */
#include "engine/worker.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

namespace {

// `thread` is no longer joinable once a waiter has moved it out to join it, which is how the
// waiting loops avoid picking a job twice.
struct Job {
    std::thread thread;
    Workers::Commit commit;
    bool done = false;
};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}
// Jobs live in a list: a worker writes its own element while the main thread adds others.
std::list<Job>& Jobs() {
    static std::list<Job> jobs;
    return jobs;
}

std::atomic<bool> stopping{false};

}  // namespace

void Workers::Run(std::function<Commit()> work) {
    // Held until the thread handle is stored, so a job that finishes at once cannot be marked
    // done, and then collected, before that.
    std::lock_guard lock(Lock());
    Job& job = Jobs().emplace_back();
    job.thread = std::thread([&job, work = std::move(work)] {
        Commit c = work();
        std::lock_guard inner(Lock());
        job.commit = std::move(c);
        job.done = true;
    });
}

void Workers::CommitFinished(bool wait) {
    if (wait) {
        for (;;) {
            std::thread t;
            {
                std::lock_guard lock(Lock());
                auto it = std::find_if(Jobs().begin(), Jobs().end(),
                                       [](const Job& j) { return !j.done && j.thread.joinable(); });
                if (it == Jobs().end()) break;
                t = std::move(it->thread);
            }
            // Joined without the lock, because the worker needs it to finish and would otherwise
            // deadlock with this thread.
            t.join();
        }
    }
    std::vector<Commit> ready;
    {
        std::lock_guard lock(Lock());
        for (auto it = Jobs().begin(); it != Jobs().end();) {
            if (!it->done) {
                ++it;
                continue;
            }
            if (it->thread.joinable()) it->thread.join();
            // An empty commit is skipped because calling an empty std::function throws.
            if (it->commit) ready.push_back(std::move(it->commit));
            it = Jobs().erase(it);
        }
    }
    // Outside the lock: a commit may start another job.
    for (Commit& c : ready) c();
}

int Workers::pending() {
    std::lock_guard lock(Lock());
    return static_cast<int>(Jobs().size());
}

const std::atomic<bool>& Workers::stopFlag() { return stopping; }

void Workers::Reset() {
    stopping = true;
    // Joined one by one outside the lock, which a finishing worker takes.
    for (;;) {
        std::thread t;
        {
            std::lock_guard lock(Lock());
            auto it = std::find_if(Jobs().begin(), Jobs().end(), [](const Job& j) { return j.thread.joinable(); });
            if (it == Jobs().end()) break;
            t = std::move(it->thread);
        }
        t.join();
    }
    std::lock_guard lock(Lock());
    // Clearing must follow the joins, since destroying a std::thread that is still joinable ends
    // the program. Commits not yet collected are dropped unrun.
    Jobs().clear();
    stopping = false;
}

}  // namespace eng
