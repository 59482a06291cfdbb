// The version text shown in the banner; the build sets it, "dev" when it does not.
#pragma once

namespace tallyfox::version {

extern const char* const kVersion;

}  // namespace tallyfox::version
