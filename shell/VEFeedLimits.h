#pragma once

// What fetching the version feed may transfer and how long it may take; shared
// by the update check and the fetching program it starts.
namespace VEFeedLimits {
inline constexpr long long kMaxBytes = 1024 * 1024;
inline constexpr long kConnectTimeoutMs = 10'000;
inline constexpr long kTotalTimeoutMs = 30'000;
inline constexpr long kMaxRedirects = 5;
} // namespace VEFeedLimits
