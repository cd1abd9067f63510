#include "app/rate_meter.h"

namespace app {

namespace {
constexpr auto Span = std::chrono::seconds(1);
}

void RateMeter::add(Clock::time_point at) {
    moments_.push_back(at);
    // The last two moments stay whatever their age, so that a slow rate (one frame every two
    // seconds) still has an interval to measure.
    while (moments_.size() > 2 && at - moments_.front() > Span) moments_.pop_front();
}

double RateMeter::rate() const {
    if (moments_.size() < 2) return 0;
    const std::chrono::duration<double> elapsed = moments_.back() - moments_.front();
    if (elapsed.count() <= 0) return 0;
    return double(moments_.size() - 1) / elapsed.count();
}

}  // namespace app
