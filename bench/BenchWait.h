// Waiting in a benchmark without spinning the GUI thread.
//
// processEvents() with a time limit returns as soon as no event is pending,
// so a loop around it keeps a core busy; on a two-core machine that core is
// taken from the rendering or search workers being timed. Here the thread
// sleeps until the next event, and a 1 ms timer wakes it to look at the
// condition, which keeps the timing to the millisecond.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

template <typename Condition> bool waitFor(Condition done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(1);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
