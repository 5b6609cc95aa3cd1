#pragma once

// The scheduling priority of the calling thread alone (Linux keeps a nice
// value per thread). An unprivileged thread cannot raise its priority again
// once lowered, so only threads that do nothing else are lowered.
namespace ThreadPriority {

// The nice value that background utility work runs at.
inline constexpr int utilityNice = 10;

// Lowers the calling thread to `utilityNice` unless it is lower already.
// Returns whether the thread now runs at that priority or lower.
bool lowerToUtility();

// The calling thread's nice value.
int currentNice();

} // namespace ThreadPriority
