// ProgressObserver: a run's progress on one line, rewritten in place.
#include <quasidir/progress.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

namespace quasidir {
namespace {

// The zero point of steady_clock is arbitrary, so only the difference of two readings means
// anything; setting the system's clock does not disturb it.
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgressObserver::ProgressObserver(std::FILE* out, double interval, Clock clock)
    : file_(out), interval_(interval), clock_(clock ? std::move(clock) : Clock(steadySeconds))
{
}

ProgressObserver::ProgressObserver(std::ostream& out, double interval, Clock clock)
    : stream_(&out), interval_(interval), clock_(clock ? std::move(clock) : Clock(steadySeconds))
{
}

// The first and last lines bypass the interval. kInit must come first: its write sets last_, which
// the interval test then reads, and start_ must be set before that write subtracts it.
bool ProgressObserver::observe(RunState state, const Progress& progress)
{
    const double now = clock_();
    if (state == RunState::kInit) {
        start_ = now;
        width_ = 0;
        write(state, progress, now);
    } else if (state == RunState::kDone || now - last_ >= interval_) {
        write(state, progress, now);
    }
    return false;
}

void ProgressObserver::write(RunState state, const Progress& p, double now)
{
    char text[160];
    const int length = std::snprintf(
        text, sizeof text, "iteration %6.0f  calls %6.0f  f %17.10e  optimality %8.2e  %.1f s",
        p.iteration, p.funcCount, p.f, p.firstOrderOptimality, now - start_);
    std::string line = "\r";
    line += text;
    const std::size_t width = length > 0 ? static_cast<std::size_t>(length) : 0;
    // The carriage return only moves the cursor back, so old characters stay until overwritten:
    // after 95 characters, a text of 93 gets 2 blanks.
    if (width < width_) {
        line.append(width_ - width, ' ');  // blank the end of a longer line
    }
    // The width without the padding, since those blanks have already erased the older text.
    width_ = width;
    last_ = now;
    if (state == RunState::kDone) {
        line += '\n';
    }
    // Flushed on each write, because no newline comes before kDone and a buffered stream could
    // hold the text back.
    if (file_ != nullptr) {
        std::fputs(line.c_str(), file_);
        std::fflush(file_);
    } else {
        *stream_ << line << std::flush;
    }
}

}  // namespace quasidir
