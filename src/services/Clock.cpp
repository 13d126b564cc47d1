#include "services/Clock.h"

namespace hostrune {

namespace {
std::function<QDateTime()>& clockOverride() {
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime currentLocalTime() {
    const auto& clock = clockOverride();
    return clock ? clock() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> clock) {
    clockOverride() = std::move(clock);
}

} // namespace hostrune
