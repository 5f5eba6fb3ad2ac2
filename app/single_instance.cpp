// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance lock: flock on a file in a directory only this user can
// write, named for the display server so that each desktop session has its own.
#include "single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens dir only if it is a real directory owned by us that nobody else may write.
int OpenPrivateDirectory(const std::string& dir)
{
    if (dir.empty() || dir[0] != '/')
        return -1;
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The runtime directory; without one, a directory of our own that we create 0700.
int OpenLockDirectory()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        const int fd = OpenPrivateDirectory(runtime);
        if (fd >= 0)
            return fd;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string parent = tmp && tmp[0] == '/' ? tmp : "/tmp";
    const std::string dir = parent + "/sumwin-" + std::to_string(geteuid());
    // Someone else's directory of that name fails the owner check: then there is no lock.
    if (mkdir(dir.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        return -1;
    return OpenPrivateDirectory(dir);
}

// The X display as the server is reached: "unix:7", "unix/:7", ":07" and ":7.1"
// all name the local server 7. Nothing when the name is not an X display.
std::optional<std::string> XServerName(const std::string& display)
{
    std::string protocol;
    std::string rest = display;
    if (const auto slash = rest.rfind('/'); slash != std::string::npos) {
        protocol = rest.substr(0, slash);
        rest.erase(0, slash + 1);
    }
    const auto colon = rest.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string host = rest.substr(0, colon);
    const std::string number = rest.substr(colon + 1, rest.find('.', colon) - colon - 1);
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::string server = std::to_string(std::stoul(number));
    const bool local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
    if (local)
        return ":" + server;
    if (protocol.empty() || protocol == "tcp" || protocol == "inet" || protocol == "inet6")
        return host + ":" + server;
    return std::nullopt;
}

// A Wayland display as the socket it names: a bare name lies in the runtime
// directory, and no name at all means the compositor's default.
std::string WaylandSocket(const char* name, const char* runtime)
{
    const std::string socket = name && *name ? name : "wayland-0";
    if (socket[0] == '/' || !runtime || !*runtime)
        return socket;
    return std::string(runtime) + "/" + socket;
}

}  // namespace

std::string SessionLockFileName(const char* display, const char* waylandDisplay, const char* runtimeDir)
{
    std::string name;
    if (display && *display)
        name = XServerName(display).value_or(display);
    else
        name = WaylandSocket(waylandDisplay, runtimeDir);
    for (char& c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.'))
            c = '_';
    return "sumwin-" + name + ".lock";
}

bool AcquireSingleInstanceLock()
{
    const int dir = OpenLockDirectory();
    if (dir < 0)
        return true;
    const std::string file =
        SessionLockFileName(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
    // Close-on-exec, so a program we start (the help viewer) never holds our lock.
    const int fd = openat(dir, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    close(dir);
    if (fd < 0)
        return true;
    // The lock ends with the process however it ends, so a killed copy blocks nobody.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;  // fd stays open for the rest of the run
    const bool heldElsewhere = errno == EWOULDBLOCK;
    close(fd);
    return !heldElsewhere;
}
