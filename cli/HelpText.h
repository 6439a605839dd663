// The texts of --help and --version, and the hint after a usage error.
#pragma once

namespace moneypatch::cli {

extern const char* const HelpText;
extern const char* const VersionText;
extern const char* const UsageHint;

} // namespace moneypatch::cli
