// The words of --check's sentence of a difference: where it lies and what each side did there. The
// comparison compares values and calls these only for the one difference it reports.
#pragma once

#include <cstddef>
#include <string>

#include "tools/recording/recording.h"

namespace check {

// "event 12 (worker stream, 1234.5 ms)": an event by its place in its recording, from 1.
std::string EventPlace(std::size_t number, double timeMs, tools::Stream stream);
// "after the worker stream's last event (event 12, 1234.5 ms)".
std::string AfterLastEventPlace(std::size_t number, double timeMs, tools::Stream stream);
// "in the worker stream".
std::string StreamPlace(tools::Stream stream);
// "12.3 ms".
std::string Milliseconds(double ms);

// What the event was: a request's trace line, a host call's words.
std::string EventWords(const tools::RecordedEvent& event);
// The same, with a request's layout as the plug-in made it ("... with instance 8 buffer 8") when
// `withLayout`: where the words alone would not show the difference.
std::string EventShown(const tools::RecordedEvent& event, bool withLayout);

}  // namespace check
