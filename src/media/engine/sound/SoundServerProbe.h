#pragma once
// Whether a PulseAudio (or PipeWire) sound server is surely not there yet. Qt Multimedia
// connects to the server once, the first time a device is asked for, and never tries again
// if nothing answered then: a kiosk whose program starts before its sound server would
// stay silent for good. So the audio thread asks Qt for a device only once this probe no
// longer says "surely absent".
//
// "Surely" is meant: the answer is "absent" only when every local socket the client
// library would try refuses, and nothing (a TCP address, a client.conf naming a server)
// points anywhere else. Otherwise Qt is asked at once.

#include <optional>
#include <string>
#include <vector>

namespace media::engine {

struct SoundServerPlaces {
    const char* pulseServer = nullptr; // PULSE_SERVER
    const char* runtimeDir = nullptr;  // XDG_RUNTIME_DIR
    bool configNamesServer = false;    // a client.conf sets default-server
};

// The local sockets a client would try, in order; nothing when an address is not a local
// socket and so cannot be checked without the client library.
std::optional<std::vector<std::string>> serverSockets(const SoundServerPlaces& places);

// Whether something listens on the stream socket at `path`.
bool listening(const std::string& path);

// The places this process's environment and configuration give.
SoundServerPlaces soundServerPlaces();

// True only when no sound server can be there: see above.
bool soundServerSurelyAbsent();

} // namespace media::engine
