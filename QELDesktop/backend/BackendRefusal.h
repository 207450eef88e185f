#pragma once

#include "backend/SupaError.h"

// Two readings of a failed backend call that callers must not confuse.

// The server answered with a 4xx status: it refused this request as sent.
bool refusedWithClientError(const BackendError& error);

// The server answered and said no (any status below 500), or its answer
// could not be read: sending the same again is no use. No connection and
// time-outs are neither.
bool answeredNo(const BackendError& error);
