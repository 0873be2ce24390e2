#pragma once
// Whether anything manages the top-level windows. A window that asks to be maximized is
// maximized by a window manager; in a bare X session (a ~/.xsession that starts the program
// alone) nothing does, and the window must size itself to the screen.

namespace platform {

// On X11: a window manager names itself on the root window (_NET_SUPPORTING_WM_CHECK), and
// its check window carries the same property pointing at itself; a stale property left by a
// manager that has ended does not count. A Wayland compositor always manages its windows.
// Other platforms (offscreen) count as managed. Needs the application object.
bool windowManagerRuns();

} // namespace platform
