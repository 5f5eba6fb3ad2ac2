// SPDX-License-Identifier: GPL-3.0-or-later
// What the game costs a desktop, beside a minimal Qt Widgets window as the
// floor: time until the first view is mapped and painted, peak resident memory
// after start, processor time while idle and per pointer movement of a drag.
// Run by hand: build/bench/bench_costs (starts its own Xvfb).
#include "x11_session.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

TXvfb& Server()
{
    static TXvfb server;
    return server;
}

// No session bus: Qt would otherwise launch one at start and the figures would include it.
std::vector<std::string> Env()
{
    return {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + Server().RuntimeDir() + "/no-bus"};
}

// Silver, the table's background, appears at the left edge of the client area
// once the first view is painted.
bool Painted(TX11& x, unsigned long window)
{
    const QRect outer = x.Geometry(window);
    const QImage pixel = x.Grab(QRect(outer.left() + 2, outer.bottom() - 2, 1, 1));
    return !pixel.isNull() && pixel.pixel(0, 0) == qRgb(192, 192, 192);
}

long StatusKiB(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// User plus system time in clock ticks.
long CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

void StartUp(benchmark::State& state, const char* program)
{
    TX11 x(Server().Display());
    long peakKiB = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto game = Server().Start(program, Env());
        unsigned long window = 0;
        WaitUntil(
            [&] {
                if (!window)
                    window = x.WaitForWindow(game->Pid(), 0);
                return window && Painted(x, window);
            },
            20000, 1);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        WaitUntil([] { return false; }, 300);
        peakKiB = StatusKiB(game->Pid(), "VmHWM:");
        state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
        game->Signal(SIGTERM);
        game->Wait(std::chrono::milliseconds(5000));
    }
}

void Idle(benchmark::State& state)
{
    TX11 x(Server().Display());
    for (auto _ : state) {
        const auto game = Server().Start(SUMWIN_PROGRAM, Env());
        const unsigned long window = x.WaitForWindow(game->Pid());
        WaitUntil([&] { return Painted(x, window); }, 20000);
        WaitUntil([] { return false; }, 1000);
        const long before = CpuTicks(game->Pid());
        WaitUntil([] { return false; }, 30000, 100);
        state.counters["idle_cpu_ms_per_30s"] =
            static_cast<double>(CpuTicks(game->Pid()) - before) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
}

// Moves the pointer over the table, one movement at a time so that the X
// server's motion events are not merged; with the left button pressed on the
// stock's card first when dragging. Only the cursor changes during such a drag.
void Motion(benchmark::State& state, bool dragging)
{
    TX11 x(Server().Display());
    const auto game = Server().Start(SUMWIN_PROGRAM, Env());
    const unsigned long window = x.WaitForWindow(game->Pid());
    WaitUntil([&] { return Painted(x, window); }, 20000);
    const QRect outer = x.Geometry(window);
    const int clientTop = ClientOrigin(outer).y();
    const QPoint stock(outer.left() + 48 + 12, clientTop + 142 + 10);
    constexpr int Moves = 1000;
    for (auto _ : state) {
        x.MoveTo(stock.x(), stock.y());
        if (dragging)
            x.Press(1);
        x.Sync();
        WaitUntil([] { return false; }, 100);
        const long before = CpuTicks(game->Pid());
        for (int i = 0; i < Moves; ++i) {
            x.MoveTo(outer.left() + 10 + (i * 7) % 380, clientTop + 5 + (i * 13) % 160);
            x.Sync();
            WaitUntil([] { return false; }, 2, 1);
        }
        WaitUntil([] { return false; }, 200);
        const long ticks = CpuTicks(game->Pid()) - before;
        x.MoveTo(stock.x(), stock.y());
        if (dragging)
            x.Release(1);
        x.Sync();
        state.counters["cpu_us_per_move"] =
            static_cast<double>(ticks) * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK)) / Moves;
    }
}

}  // namespace

BENCHMARK_CAPTURE(StartUp, floor, SUMWIN_FLOOR_PROGRAM)->UseManualTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartUp, sumwin, SUMWIN_PROGRAM)->UseManualTime()->Iterations(1)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(Idle)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Motion, drag, true)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Motion, hover, false)->Iterations(3)->Unit(benchmark::kMillisecond);
