// What the GUI thread itself did while long work ran on other threads,
// measured in CPU time and in turns of its event loop. Neither stretches
// when the machine is busy or the build is sanitized, as wall-clock time
// does: a test states how the GUI thread's share compares with the work's,
// never how long anything took.
#pragma once

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <gtest/gtest.h>

// Milliseconds of CPU time on `clock` (a thread's or the process's).
inline double cpuMilliseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Made on the GUI thread, and read there, from the start of the work on. A
// 50 ms timer ticks on the GUI thread meanwhile: each tick is a turn of the
// event loop, and the CPU the thread used between two ticks is one
// stretch of work that held the loop.
class GuiThreadWork
{
public:
    GuiThreadWork()
        : m_guiStart(cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID)),
          m_processStart(cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID)), m_lastTick(m_guiStart)
    {
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            ++m_tickCount;
            m_longestStretch = std::max(m_longestStretch, noteStretch());
        });
        m_ticks.start(50);
    }

    // Ends the measure: the figures below stay as they are now.
    void stop()
    {
        m_ticks.stop();
        m_longestStretch = std::max(m_longestStretch, noteStretch());
        m_guiEnd = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        m_processEnd = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    }

    // CPU time of the GUI thread, and of every other thread of the process.
    double guiCpuMs() const { return m_guiEnd - m_guiStart; }
    double otherCpuMs() const { return (m_processEnd - m_processStart) - guiCpuMs(); }
    // Times the timer fired: the event loop went on.
    int ticks() const { return m_tickCount; }
    // The most CPU the GUI thread spent between two turns of its loop.
    double longestStretchMs() const { return m_longestStretch; }

private:
    double noteStretch()
    {
        const double now = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        const double stretch = now - m_lastTick;
        m_lastTick = now;
        return stretch;
    }

    QTimer m_ticks;
    double m_guiStart;
    double m_processStart;
    double m_lastTick;
    double m_guiEnd = 0;
    double m_processEnd = 0;
    double m_longestStretch = 0;
    int m_tickCount = 0;
};

// What a test of long work off the GUI thread expects once the work is
// done: the work was long enough to tell, the event loop turned while it
// ran, and the GUI thread used a small share of what the work used, in no
// long stretch. Shares, not times: a busy or sanitized run scales both.
inline void expectGuiThreadFree(const GuiThreadWork &gui)
{
    const QString figures = QStringLiteral("GUI thread %1 ms of CPU, longest stretch %2 ms, "
                                           "%3 ticks; other threads %4 ms")
                                .arg(gui.guiCpuMs(), 0, 'f', 1)
                                .arg(gui.longestStretchMs(), 0, 'f', 1)
                                .arg(gui.ticks())
                                .arg(gui.otherCpuMs(), 0, 'f', 1);
    qInfo("%s", qPrintable(figures));
    EXPECT_GT(gui.otherCpuMs(), 200) << "the work is too short to tell; " << qPrintable(figures);
    EXPECT_GE(gui.ticks(), 2) << "the event loop stood still; " << qPrintable(figures);
    EXPECT_LT(gui.guiCpuMs(), gui.otherCpuMs() / 4) << qPrintable(figures);
    EXPECT_LT(gui.longestStretchMs(), gui.otherCpuMs() / 10) << qPrintable(figures);
}
