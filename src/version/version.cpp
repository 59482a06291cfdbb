/*
 * Defines kVersion from TALLYFOX_VERSION, or "dev" when the build leaves it undefined.
 */
#include "version/version.h"

#ifndef TALLYFOX_VERSION
#define TALLYFOX_VERSION "dev"
#endif

namespace tallyfox::version {

const char* const kVersion = TALLYFOX_VERSION;

}  // namespace tallyfox::version
