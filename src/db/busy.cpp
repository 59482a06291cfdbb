/*
 * Keeps a per-thread busy flag that noteBusy sets and takeBusyNote reads and clears.
 */
#include "db/busy.h"

#include <utility>

namespace tallyfox::db {
namespace {

thread_local bool tBusy = false;

}  // namespace

void noteBusy() { tBusy = true; }

bool takeBusyNote() { return std::exchange(tBusy, false); }

}  // namespace tallyfox::db
