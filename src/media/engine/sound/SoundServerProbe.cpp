/*
 * Decides whether a PulseAudio server is surely absent: soundServerPlaces gathers the environment
 * and any client.conf default-server, serverSockets turns that into the local socket paths to try,
 * and listening probes each with a non-blocking connect. Anything that cannot be checked without
 * the client library, such as a TCP address or a configured server, makes serverSockets return
 * nothing, so soundServerSurelyAbsent answers false.
 */
#include "SoundServerProbe.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace media::engine {

namespace {

// An unreadable or missing file yields no lines and so false; a line counts when its first
// non-blank text begins with default-server, so a commented-out line starting with '#' does not.
bool namesServer(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line.compare(start, 14, "default-server") == 0)
            return true;
    }
    return false;
}

// Where the client library reads its configuration: a default-server there may point at
// any address.
bool configNamesServer() {
    std::vector<std::filesystem::path> files;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        files.emplace_back(std::string(config) + "/pulse/client.conf");
    if (const char* home = std::getenv("HOME"); home && *home)
        files.emplace_back(std::string(home) + "/.config/pulse/client.conf");
    files.emplace_back("/etc/pulse/client.conf");
    std::error_code error;
    // The error_code overload makes a missing drop-in directory give no entries instead of
    // throwing.
    for (const auto& entry : std::filesystem::directory_iterator("/etc/pulse/client.conf.d", error))
        files.push_back(entry.path());
    for (const auto& file : files)
        if (namesServer(file))
            return true;
    return false;
}

} // namespace

std::optional<std::vector<std::string>> serverSockets(const SoundServerPlaces& places) {
    std::vector<std::string> sockets;
    if (places.pulseServer && *places.pulseServer) {
        // A list of addresses, each perhaps behind a {machine} prefix.
        std::istringstream list(places.pulseServer);
        std::string address;
        while (list >> address) {
            // For example "{host}unix:/run/x" becomes "/run/x": the brace part is cut first, then
            // the unix: prefix; an unclosed brace makes the list uncheckable.
            if (address.front() == '{') {
                const auto end = address.find('}');
                if (end == std::string::npos)
                    return std::nullopt;
                address.erase(0, end + 1);
            }
            if (address.rfind("unix:", 0) == 0)
                address.erase(0, 5);
            // One address that is not an absolute path makes the whole list uncheckable, since the
            // library may reach it.
            if (address.empty() || address.front() != '/')
                return std::nullopt; // TCP or another kind: only the library can tell
            sockets.push_back(address);
        }
        if (sockets.empty())
            return std::nullopt;
        return sockets;
    }
    if (places.configNamesServer)
        return std::nullopt;
    if (places.runtimeDir && *places.runtimeDir)
        sockets.push_back(std::string(places.runtimeDir) + "/pulse/native");
    sockets.push_back("/run/pulse/native"); // a system-wide server
    return sockets;
}

bool listening(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that cannot fit with its terminator counts as a possible listener, which keeps the
    // answer on the side of asking Qt.
    if (path.size() >= sizeof(address.sun_path))
        return true; // not one to check here: say it may be there
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return true;
    // Refusal or a missing file (ECONNREFUSED, ENOENT) give false; a non-blocking connect still in
    // progress counts as heard.
    const bool answered =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
        errno == EAGAIN || errno == EINPROGRESS; // a full backlog is still a listener
    ::close(fd);
    return answered;
}

SoundServerPlaces soundServerPlaces() {
    const char* pulseServer = std::getenv("PULSE_SERVER");
    // The configuration counts only where the environment names no server.
    const bool configCounts = !pulseServer || !*pulseServer;
    return SoundServerPlaces{pulseServer, std::getenv("XDG_RUNTIME_DIR"),
                             configCounts && configNamesServer()};
}

bool soundServerSurelyAbsent() {
    const auto sockets = serverSockets(soundServerPlaces());
    if (!sockets)
        return false;
    for (const std::string& path : *sockets)
        if (listening(path))
            return false;
    return true;
}

} // namespace media::engine
