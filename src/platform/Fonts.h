#pragma once
// The window's fonts name faces of another platform. Where those are not installed we
// substitute free faces chosen for their metrics, so captions keep their width:
// "Franklin Gothic Medium" (a slightly condensed grotesque) becomes Liberation Sans Narrow,
// and "MS Sans Serif" becomes Liberation Sans (Arial's metrics, its closest free relative).
// Hangul falls back to the Nanum faces. All come from fonts-liberation and fonts-nanum.

namespace platform {

void installFontFallbacks();

} // namespace platform
