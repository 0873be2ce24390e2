// Where a sound server would be looked for, and whether anything listens there: the probe
// may say "absent" only when every local socket refuses and nothing points elsewhere.

#include "SoundServerProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using media::engine::listening;
using media::engine::serverSockets;
using media::engine::SoundServerPlaces;

namespace {

// Each case pairs the places a client would look in with the sockets expected, and nothing where
// an address or the config names a server that cannot be checked as a local socket.
struct PlacesCase {
    const char* name;
    SoundServerPlaces places;
    std::optional<std::vector<std::string>> sockets;
};

// With runtime dir "/run/user/1000" and no address, the per-user "/run/user/1000/pulse/native"
// comes before the system-wide "/run/pulse/native"; an empty address is treated as unset.
const PlacesCase kPlaces[] = {
    {"RuntimeDirAndSystemWide",
     {nullptr, "/run/user/1000", false},
     std::vector<std::string>{"/run/user/1000/pulse/native", "/run/pulse/native"}},
    {"NoRuntimeDir", {nullptr, nullptr, false}, std::vector<std::string>{"/run/pulse/native"}},
    {"UnixAddress",
     {"unix:/tmp/s/native", "/run/user/1000", false},
     std::vector<std::string>{"/tmp/s/native"}},
    {"BarePathAndMachinePrefix",
     {"{abc}/tmp/a /tmp/b", nullptr, false},
     std::vector<std::string>{"/tmp/a", "/tmp/b"}},
    {"TcpAddress_cannotBeChecked", {"tcp:speakers.local:4713", nullptr, false}, std::nullopt},
    {"UnixThenTcp_cannotBeChecked", {"unix:/tmp/a tcp:host", nullptr, false}, std::nullopt},
    {"ConfigNamesServer_cannotBeChecked", {nullptr, "/run/user/1000", true}, std::nullopt},
    {"AddressOutranksConfig", {"/tmp/a", nullptr, true}, std::vector<std::string>{"/tmp/a"}},
    {"EmptyAddress_isUnset",
     {"", "/r", false},
     std::vector<std::string>{"/r/pulse/native", "/run/pulse/native"}},
};

class ServerPlaces : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(ServerPlaces, Sockets_areThoseTheClientWouldTry) {
    // The whole list is compared, so order and count matter as well as the paths.
    EXPECT_EQ(serverSockets(GetParam().places), GetParam().sockets);
}

INSTANTIATE_TEST_SUITE_P(Environments, ServerPlaces, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// A listening socket at `path`; its descriptor, closed by the caller.
int listenAt(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most sizeof(sun_path) - 1 bytes are copied, so the zeroed last byte always ends the path;
    // a longer path is cut short.
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 4) != 0) {
        ::close(fd);
        // Bind or listen failed: the descriptor is closed here and -1 tells the caller.
        return -1;
    }
    return fd;
}

TEST(ServerListening, AListener_answers_aStaleSocketOrNoFile_doesNot) {
    QTemporaryDir dir;
    // A fresh temporary directory means no socket file is there yet, and it is removed when the
    // test ends.
    const std::string path = dir.filePath(QStringLiteral("native")).toStdString();
    EXPECT_FALSE(listening(path)) << "no file at all";

    const int fd = listenAt(path);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(listening(path));

    ::close(fd); // the file stays, as a killed server leaves it
    // The file is still present, but a connect is refused, so it must count as not listening.
    EXPECT_FALSE(listening(path)) << "a socket file nobody listens on";
}

} // namespace
