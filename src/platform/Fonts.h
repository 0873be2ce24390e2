#pragma once
// The window's fonts name faces of another platform. Where those are not installed we
// substitute free faces chosen for their metrics, so captions keep their width:
// "Franklin Gothic Medium" (a slightly condensed grotesque) becomes Liberation Sans Narrow,
// and "MS Sans Serif" becomes Liberation Sans (Arial's metrics, its closest free relative).
// Hangul falls back to the Nanum faces. All come from fonts-liberation and fonts-nanum.

namespace platform {

void installFontFallbacks();

// Starts reading the machine's font configuration and caches on a thread of its own; Qt
// reads them again only if it asks before this is done. The first captions need them, and
// reading them takes about a tenth of the window's start-up.
void preloadFontConfiguration();

} // namespace platform
