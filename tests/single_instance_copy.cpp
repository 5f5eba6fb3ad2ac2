// SPDX-License-Identifier: GPL-3.0-or-later
// A would-be copy of the game for the single-instance test: it takes the lock,
// writes "won" or "refused", then holds the lock until its standard input ends.
//   single_instance_copy [--after-go]         --after-go: first waits for a byte on standard input
//   single_instance_copy --start PROGRAM ARG  with the lock, starts PROGRAM, writes its pid and ends
#include "single_instance.h"

#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

int main(int argc, char** argv)
{
    const bool start = argc > 2 && std::strcmp(argv[1], "--start") == 0;
    char byte;
    if (argc == 2 && std::strcmp(argv[1], "--after-go") == 0 && read(STDIN_FILENO, &byte, 1) != 1)
        return 2;
    const bool won = AcquireSingleInstanceLock();
    if (start) {
        if (!won)
            return 3;
        pid_t program = -1;
        if (posix_spawnp(&program, argv[2], nullptr, nullptr, argv + 2, environ) != 0)
            return 4;
        std::printf("%d\n", static_cast<int>(program));
        return 0;
    }
    std::printf(won ? "won\n" : "refused\n");
    std::fflush(stdout);
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
