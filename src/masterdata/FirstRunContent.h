#pragma once

#include "db/Schema.h"

// The first-run content of a new database as this program makes it: the administrator with the digest of the
// empty password, and the input codes of the names the database starts with.
Schema::FirstRun firstRunContent();
