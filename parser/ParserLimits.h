#pragma once
// Limits on what a message may make the parser do.

// Multiparts and embedded messages nest no deeper than this. Real mail stays far below it; a
// message that goes deeper is hostile, and its deeper parts are skipped so it cannot exhaust the
// stack.
inline constexpr int kMaxNestingDepth = 40;
