#pragma once
// A batch's or a chained run's progress: on a terminal a bar on standard error (done/total,
// failed, rate, time left), redrawn in place at most ten times a second; elsewhere nothing here,
// the callers write a plain line for each item that ends.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "cli/console_writer.h"

namespace seo::cli {

struct ProgressFigures {
    int done = 0;
    int total = 0;
    int failed = 0;
    double seconds = 0;  // since the start
};

// The bar's line, ASCII, shorter than `columns` so the terminal never wraps it; the parts that do
// not fit are left out, least useful first. `unit` names the items ("files", "passes").
std::string ProgressLine(const ProgressFigures& figures, int columns, const std::string& unit);

// "0:07", "12:34", "1:02:03".
std::string Duration(double seconds);

class Progress {
public:
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    Progress(ConsoleWriter& writer, int total, std::string unit);

    // Any thread: one more item ended.
    void ItemEnded(bool failed);
    // Draws the bar if it is due (the last draw is at least an interval old), or now.
    void Draw(bool now = false);
    // The last draw, then the line is left where it is.
    void Finish();

    int Done() const { return done_.load(); }
    int Failed() const { return failed_.load(); }

private:
    using Clock = std::chrono::steady_clock;

    ConsoleWriter& writer_;
    const bool shown_;
    const int total_;
    const std::string unit_;
    const Clock::time_point start_ = Clock::now();
    std::atomic<int> done_{0};
    std::atomic<int> failed_{0};
    std::mutex drawMutex_;
    Clock::time_point lastDraw_{};
};

}  // namespace seo::cli
