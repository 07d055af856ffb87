/*
 * Progress counts ended items in atomics from any thread and, under a mutex, redraws at most once
 * per kRedrawInterval by building a line with ProgressLine for the ConsoleWriter; Finish forces a
 * last draw.
 */
#include "cli/progress.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace seo::cli {

std::string Duration(double seconds) {
    // Negative seconds count as zero, and rounding to whole seconds makes 59.6 show as 1:00.
    const long long whole = seconds < 0 ? 0 : static_cast<long long>(std::llround(seconds));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

std::string ProgressLine(const ProgressFigures& figures, int columns, const std::string& unit) {
    const std::string count = std::to_string(figures.done) + "/" + std::to_string(figures.total);
    std::vector<std::string> parts;  // after the count, most useful first
    parts.push_back("failed " + std::to_string(figures.failed));
    // Rate is items done over elapsed seconds: 30 done in 12 s gives 2.5, printed as "2.5
    // files/s"; at 10 or more there is no decimal.
    const double rate = figures.seconds > 0 ? figures.done / figures.seconds : 0;
    if (figures.done > 0 && rate > 0) {
        char text[48];
        std::snprintf(text, sizeof text, rate >= 10 ? "%.0f %s/s" : "%.1f %s/s", rate, unit.c_str());
        parts.push_back(text);
        // Time left is the remaining items over the rate: 70 left at 2.5 a second gives 28 s,
        // "0:28 left"; once all are done the total time shows instead.
        parts.push_back(figures.done < figures.total ? Duration((figures.total - figures.done) / rate) + " left"
                                                     : Duration(figures.seconds) + " in all");
    } else {
        parts.push_back("-- " + unit + "/s");
        parts.push_back("--:-- left");
    }

    // The terminal's last column would wrap the line on some terminals: it stays empty.
    const std::size_t room = columns > 1 ? static_cast<std::size_t>(columns - 1) : 79;
    constexpr std::size_t kLeastBar = 10;
    std::size_t keep = parts.size();
    const auto length = [&](std::size_t kept) {
        std::size_t n = count.size();
        for (std::size_t i = 0; i < kept; ++i) n += 2 + parts[i].size();
        return n;
    };
    while (keep > 0 && length(keep) + kLeastBar + 3 > room) --keep;
    std::string tail = count;
    for (std::size_t i = 0; i < keep; ++i) tail += "  " + parts[i];
    // Not even the count fits beside the smallest bar, so the bar is dropped and the text cut to
    // the room.
    if (tail.size() + kLeastBar + 3 > room) return tail.substr(0, room);

    // The bar takes the room left, up to 40 cells; filled cells are proportional, so 3 of 10 in a
    // 40-cell bar fills 12.
    const std::size_t bar = std::min<std::size_t>(room - tail.size() - 3, 40);
    const std::size_t filled =
        figures.total > 0 ? bar * static_cast<std::size_t>(figures.done) / static_cast<std::size_t>(figures.total) : 0;
    // Appended piece by piece: GCC 12 warns wrongly about a literal added to a temporary.
    std::string line = "[";
    line.append(filled, '#').append(bar - filled, '.').append("] ").append(tail);
    return line;
}

Progress::Progress(ConsoleWriter& writer, int total, std::string unit)
    : writer_(writer), shown_(writer.ErrorIsTerminal()), total_(total), unit_(std::move(unit)) {}

void Progress::ItemEnded(bool failed) {
    if (failed) failed_.fetch_add(1);
    done_.fetch_add(1);
    Draw();
}

void Progress::Draw(bool now) {
    if (!shown_) return;
    std::lock_guard lock(drawMutex_);
    const Clock::time_point at = Clock::now();
    // A zero lastDraw_ means nothing was drawn yet, so the first draw is never skipped.
    if (!now && lastDraw_ != Clock::time_point{} && at - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = at;
    const ProgressFigures figures{done_.load(), total_, failed_.load(),
                                  std::chrono::duration<double>(at - start_).count()};
    writer_.ShowProgress(ProgressLine(figures, writer_.ErrorColumns(), unit_));
}

void Progress::Finish() {
    if (!shown_) return;
    Draw(true);
    writer_.EndProgress();
}

}  // namespace seo::cli
