#pragma once

#include "handover.h"

#include <QTest>

#include <atomic>
#include <thread>

namespace mirelo::test {

// A second start's hand-over, sent from a thread of its own while this thread's event loop
// serves the server that answers it: in use the two are different processes, and the sender
// waits for the answer.
inline HandOverOutcome handOverFromAnotherThread(const QString& name,
                                                 const HandOverRequest& request,
                                                 int timeoutMs = 5000)
{
    HandOverOutcome outcome;
    std::atomic<bool> done = false;
    std::thread sender([&] {
        outcome = sendHandOver(name, request, timeoutMs);
        done = true;
    });
    // Each of its steps is bounded by timeoutMs, so the thread ends and is joined.
    while (!QTest::qWaitFor([&] { return done.load(); }, 3 * timeoutMs + 10000)) {
    }
    sender.join();
    return outcome;
}

} // namespace mirelo::test
