// The status tick's readings of the player.
#include "viewer/media/PlaybackStatus.h"

#include <gtest/gtest.h>

namespace viewer::media {
namespace {

// Whole kilobits are the bits divided by 1000, rounded down: 999 gives 0, 320999 gives 320, and
// 1411200 gives 1411.
TEST(PlaybackStatusTest, BitRateInWholeKilobits) {
    const struct {
        std::int32_t bits;
        const char* text;
    } cases[] = {
        {0, "0 кбит/с"},       {999, "0 кбит/с"},         {1000, "1 кбит/с"},
        {128000, "128 кбит/с"}, {1411200, "1411 кбит/с"}, {320999, "320 кбит/с"},
    };
    for (const auto& c : cases) EXPECT_EQ(BitRateText(c.bits), c.text) << c.bits;
}

// Only position exactly 0 together with the stopped status text counts as ended. A missing
// reading, another state or another language's word does not.
TEST(PlaybackStatusTest, OnlyAStoppedTrackAtZeroHasEnded) {
    const struct {
        std::optional<double> position;
        std::optional<std::string> status;
        bool ended;
    } cases[] = {
        {0.0, "Остановлено", true},
        {1.5, "Остановлено", false},
        {0.0, "Воспроизведение", false},
        {0.0, "Готово", false},  // nothing loaded
        {0.0, "Stopped", false},  // another language's text does not count
        {std::nullopt, "Остановлено", false},
        {0.0, std::nullopt, false},
    };
    // value_or(-1) and "(none)" only label a failing case; they are not inputs.
    for (const auto& c : cases)
        EXPECT_EQ(TrackHasEnded(c.position, c.status), c.ended)
            << c.position.value_or(-1) << " " << c.status.value_or("(none)");
}

}  // namespace
}  // namespace viewer::media
