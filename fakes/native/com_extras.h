// On the Linux build the platform's interfaces carry only what the plug-in calls, so the fakes need
// nothing beyond them.
#pragma once

namespace fakes {

template <class Interface>
class ComExtras : public Interface {};

}  // namespace fakes
