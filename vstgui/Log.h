// The toolkit's refusals (a description it will not build, an image it cannot find): written to
// the debug log (ZARN_DEBUG_LOG) and counted, so tests can see that a refusal was logged.
// Threads: UI thread only.
#pragma once

#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace zarn::toolkit {

void logRefusal(const std::string& message);
int refusalCount();
const std::string& lastRefusal();

// The process-wide decoded image for a resource name (null when missing); internal to bitmaps.
cairo_surface_t* sharedImage(const std::string& name);

} // namespace zarn::toolkit
