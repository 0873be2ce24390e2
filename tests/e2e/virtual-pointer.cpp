// A mouse for a headless wlroots compositor, which has no input device of its own: clicks
// at positions on the output through the compositor's virtual-pointer protocol, as a
// person's mouse would, so that end-to-end tests can drive the program under Wayland.
//
// Usage: virtual-pointer WIDTH HEIGHT
//   then one line per click on standard input, "X Y", a position on the WIDTHxHEIGHT
//   output; each line is answered with "ok" once the compositor has taken the click and
//   the pointer has moved on to the output's bottom-right corner.
// One pointer serves every click: a device that came and went for each one would make the
// seat gain and lose its pointer each time, which a client may see as noise.

#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

// The protocol's two interfaces, described to libwayland by hand: no header for them ships
// with the system. Requests in their protocol order; neither has events.
extern const wl_interface virtualPointerInterface;

// libwayland takes these as non-const arrays.
const wl_interface* noTypes[8] = {};
const wl_interface* createTypes[] = {&wl_seat_interface, &virtualPointerInterface};

const wl_message pointerRequests[] = {
    {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
    {"frame", "", noTypes},       {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_message managerRequests[] = {
    {"create_virtual_pointer", "?on", createTypes},
    {"destroy", "", noTypes},
};

const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9,
                                              pointerRequests,           0, nullptr};
const wl_interface managerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, managerRequests, 0, nullptr};

enum PointerRequest : std::uint32_t { MotionAbsolute = 1, Button = 2, Frame = 4, Destroy = 8 };
enum ManagerRequest : std::uint32_t { CreateVirtualPointer = 0, DestroyManager = 1 };

constexpr std::uint32_t kLeftButton = 0x110; // BTN_LEFT
constexpr std::uint32_t kReleased = 0;
constexpr std::uint32_t kPressed = 1;

struct Globals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, managerInterface.name) == 0)
        globals->manager =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
}

void withdraw(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener = {announce, withdraw};

std::uint32_t milliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: virtual-pointer WIDTH HEIGHT (then \"X Y\" lines)\n");
        return 2;
    }
    const std::uint32_t width = std::stoul(argv[1]);
    const std::uint32_t height = std::stoul(argv[2]);

    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual-pointer: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    wl_display_roundtrip(display);
    if (!globals.manager) {
        std::fprintf(stderr, "virtual-pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    wl_proxy* pointer = wl_proxy_marshal_constructor(
        globals.manager, CreateVirtualPointer, &virtualPointerInterface, globals.seat, nullptr);
    wl_display_roundtrip(display);

    // Each step is its own frame, with a pause after it, as a hand moves, then presses, then
    // lets go: a client that sees the press in the frame that moved it may not yet know
    // where the pointer is.
    const auto step = [&] {
        wl_proxy_marshal(pointer, Frame);
        wl_display_roundtrip(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    };
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    while (std::cin >> x >> y) {
        wl_proxy_marshal(pointer, MotionAbsolute, milliseconds(), x, y, width, height);
        step();
        wl_proxy_marshal(pointer, Button, milliseconds(), kLeftButton, kPressed);
        step();
        wl_proxy_marshal(pointer, Button, milliseconds(), kLeftButton, kReleased);
        step();
        // The compositor draws the cursor into the output, and so into every screenshot:
        // between clicks it rests in the far corner, where nothing is checked.
        wl_proxy_marshal(pointer, MotionAbsolute, milliseconds(), width - 1, height - 1, width,
                         height);
        step();
        std::cout << "ok" << std::endl;
    }

    wl_proxy_marshal(pointer, Destroy);
    wl_proxy_destroy(pointer);
    wl_proxy_marshal(globals.manager, DestroyManager);
    wl_proxy_destroy(globals.manager);
    if (globals.seat)
        wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
