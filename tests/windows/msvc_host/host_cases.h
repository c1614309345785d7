// The host program's cases that live in files of their own.
#pragma once

namespace host {

// `delete p` from inside the host's callback, on the worker's own thread, on each road.
void CaseInside();

}  // namespace host
