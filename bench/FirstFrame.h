#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tavrendel {

// For the start-up figure: the program runs its event loop until its window
// has been painted for the first time, prints how long it took since the
// moment given by the one that started it, and quits.
namespace bench {

// The environment variable that carries the start moment, in nanoseconds of
// CLOCK_MONOTONIC, taken just before the process was spawned.
constexpr const char* startVariable = "TAVRENDEL_BENCH_T0";

inline long long monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

class FirstFrame : public QObject {
public:
    explicit FirstFrame(long long startNs) : startNs_(startNs) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // The zero timer fires once the whole frame, of which this is the
            // first paint, has been drawn and flushed.
            QTimer::singleShot(0, [this] {
                std::printf("first-frame-ms %.3f\n", double(monotonicNs() - startNs_) / 1e6);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    long long startNs_;
    bool painted_ = false;
};

// Call right after the window's show(); startNs is the moment main began
// when no start moment was handed down.
inline int runUntilFirstFrame(QApplication& app, long long startNs)
{
    if (const char* given = std::getenv(startVariable))
        startNs = std::atoll(given);
    FirstFrame firstFrame(startNs);
    app.installEventFilter(&firstFrame);
    return app.exec();
}

} // namespace bench

} // namespace tavrendel
