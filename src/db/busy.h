// A note, per thread, that a statement failed because another writer held the book through
// the whole busy wait. A request runs on one thread, so the layer that answers it can tell a
// busy book from the error an endpoint made of it.
#pragma once

namespace tallyfox::db {

// Called where such a failure becomes an error value.
void noteBusy();

// Whether this thread noted a busy book since the last call; clears the note.
bool takeBusyNote();

}  // namespace tallyfox::db
