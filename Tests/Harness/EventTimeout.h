#pragma once

namespace QM::Test {

// How long a test waits for an event the kit owes it (an answer, a page load, a signal) before it
// calls the event missing. A passing test never waits it out, so it is set for a loaded two-core
// machine running the whole suite beside a web engine, not for a quick failure. Waits that show
// something does NOT happen keep limits of their own, as short as their point allows.
inline constexpr int eventTimeoutMs = 60'000;

} // namespace QM::Test
