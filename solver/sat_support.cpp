// SPDX-License-Identifier: GPL-3.0-or-later
#include "sat_support.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

std::size_t ResidentBytes()
{
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    unsigned long long size = 0, resident = 0;
    if (got <= 0 || std::sscanf(text, "%llu %llu", &size, &resident) != 2)
        return 0;
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

bool TSatStopper::terminate()
{
    if (Limits.Stop != nullptr && Limits.Stop->load(std::memory_order_relaxed))
        return true;
    if (Limits.Cancel != nullptr && Limits.Cancel->load(std::memory_order_relaxed))
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (Limits.MemoryLimit > 0 && now >= NextLook) {
        // Often enough that the problem cannot grow far past the limit between looks.
        NextLook = now + std::chrono::milliseconds(5);
        // Memory freed by earlier problems may still count as resident until
        // the allocator hands it back.
        if (ResidentBytes() > Limits.MemoryLimit && (TrimFreedMemory(), ResidentBytes() > Limits.MemoryLimit)) {
            OverMemory = true;
            return true;
        }
    }
    return Limits.UseDeadline && now >= Limits.Deadline;
}
