#pragma once

namespace vellaro {

// The product name and version shown in the caption, the page banner and the about box.
inline constexpr const char* ProductName = "Vellaro";
inline constexpr int VersionMajor = 1;
inline constexpr int VersionMinor = 2;
inline constexpr int VersionRevision = 0;

} // namespace vellaro
