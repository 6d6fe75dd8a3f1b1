#pragma once

// A TCP port on 127.0.0.1 for a test's server, or for a test that needs one
// where nothing listens. The kernel's own choice (a bind to port 0) is a poor
// one once tests run side by side: it comes from the range outgoing
// connections draw their local ports from, and the next test may be handed
// the same port as soon as it is closed again. These ports come from below
// that range, each claimed by a lock this process holds until it ends, so no
// two test processes are handed the same one. 0 when none is left.
int ClaimTestPort();
