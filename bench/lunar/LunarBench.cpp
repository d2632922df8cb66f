// A million conversions each way over days spread across the whole calendar, next to the
// floor of reading precomputed answers from a plain array in the same loop.
#include "maker/orv_datetime/orv_datetime.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

constexpr int kCalls = 1'000'000;

struct Day
{
    int32_t year, month, day, leap;
};

struct Inputs
{
    std::vector<Day> gregorian;
    std::vector<Day> lunar;
};

// Every day of the calendar once, then picked in a fixed pseudo-random order so that the
// branch predictor cannot learn the month walk.
const Inputs& Days()
{
    static const Inputs inputs = [] {
        std::vector<Day> gregorian, lunar;
        for (int32_t y = 1900; y <= 2101; ++y)
            for (int32_t m = 1; m <= 12; ++m)
                for (int32_t d = 1; d <= 31; ++d) {
                    Day l{};
                    if (GDateToPDate(y, m, d, &l.year, &l.month, &l.day, &l.leap)) {
                        gregorian.push_back({y, m, d, 0});
                        lunar.push_back(l);
                    }
                }
        Inputs picked;
        uint32_t state = 12345;
        for (int i = 0; i < kCalls; ++i) {
            state = state * 1664525u + 1013904223u;
            const size_t at = (state >> 8) % gregorian.size();
            picked.gregorian.push_back(gregorian[at]);
            picked.lunar.push_back(lunar[at]);
        }
        return picked;
    }();
    return inputs;
}

void ReportPerCall(benchmark::State& state)
{
    // A rate of calls, inverted: seconds per call (printed with an SI prefix, "45n" = 45 ns).
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCalls,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ArrayLookupFloor(benchmark::State& state)
{
    const Inputs& in = Days();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            Day out = in.lunar[i];
            benchmark::DoNotOptimize(out);
        }
    }
    ReportPerCall(state);
}

void GregorianToLunar(benchmark::State& state)
{
    const Inputs& in = Days();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            const Day& g = in.gregorian[i];
            Day out;
            GDateToPDate(g.year, g.month, g.day, &out.year, &out.month, &out.day, &out.leap);
            benchmark::DoNotOptimize(out);
        }
    }
    ReportPerCall(state);
}

void LunarToGregorian(benchmark::State& state)
{
    const Inputs& in = Days();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            const Day& l = in.lunar[i];
            Day out{};
            PDateToGDate(l.year, l.month, l.day, l.leap, &out.year, &out.month, &out.day);
            benchmark::DoNotOptimize(out);
        }
    }
    ReportPerCall(state);
}

} // namespace

BENCHMARK(ArrayLookupFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(GregorianToLunar)->Unit(benchmark::kMillisecond);
BENCHMARK(LunarToGregorian)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
