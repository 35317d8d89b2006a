#pragma once

namespace mirelo {

// The pictures (":/icons/...") are compiled into the static ui library, whose resource
// registration is only linked in when something calls for it. Every window that shows one calls
// this first; calling it again does nothing.
void ensureIconResources();

} // namespace mirelo
