// quasidir core: an observer that shows a run's progress on one line.
#ifndef QUASIDIR_PROGRESS_H
#define QUASIDIR_PROGRESS_H

#include <quasidir/minimize.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <iosfwd>
#include <string>

namespace quasidir {

// An Observer for long runs: one line, rewritten in place with a carriage
// return, that gives the iteration, the calls, f, the first-order
// optimality and the seconds since x0 was evaluated:
//
//   iteration     41  calls     50  f  1.2345678901e-20  optimality 3.1e-11  0.3 s
//
// It writes at x0, then at most once per interval seconds, and when the
// run ends the final line and a newline. It never stops a run. It may
// observe one run after another, each with its own clock; it serves one
// run at a time.
class ProgressObserver : public Observer {
public:
    // Seconds from any fixed origin; the default is std::chrono::steady_clock.
    using Clock = std::function<double()>;

    // out   (input) where the line goes: a FILE* or a std::ostream, which
    //       must outlive the observer; flushed after each write.
    // interval (input) the least time between two lines, in seconds.
    // clock (input) the time; empty for the steady clock (tests give theirs).
    explicit ProgressObserver(std::FILE* out, double interval = 0.25, Clock clock = Clock());
    explicit ProgressObserver(std::ostream& out, double interval = 0.25, Clock clock = Clock());

    bool observe(RunState state, const Progress& progress) override;

private:
    void write(RunState state, const Progress& progress, double now);

    std::FILE* file_ = nullptr;
    std::ostream* stream_ = nullptr;
    double interval_;
    Clock clock_;
    double start_ = 0;
    double last_ = 0;        // when the last line was written
    std::size_t width_ = 0;  // the last line's length, to blank what it leaves
};

}  // namespace quasidir

#endif
