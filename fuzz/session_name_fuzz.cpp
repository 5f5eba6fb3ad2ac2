// SPDX-License-Identifier: GPL-3.0-or-later
// The display names a session gives (DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR)
// as the lock file's name: always a plain file name in the lock directory.
#include "single_instance.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Three strings, split at NUL bytes as the environment holds them; an
    // empty first byte leaves DISPLAY unset.
    std::string parts[3];
    int part = 0;
    for (std::size_t k = 0; k < size && part < 3; ++k) {
        if (data[k] == 0)
            ++part;
        else
            parts[part].push_back(static_cast<char>(data[k]));
    }
    const bool displaySet = size > 0 && data[0] != 0xff;
    const std::string name = SessionLockFileName(displaySet ? parts[0].c_str() : nullptr, parts[1].c_str(),
                                                 parts[2].empty() ? nullptr : parts[2].c_str());
    if (name.rfind("sumwin-", 0) != 0 || name.size() < 12 || name.compare(name.size() - 5, 5, ".lock") != 0 ||
        name.find('/') != std::string::npos) {
        std::fprintf(stderr, "session name fuzz: \"%s\" is not a plain lock file name\n", name.c_str());
        std::abort();
    }
    return 0;
}
