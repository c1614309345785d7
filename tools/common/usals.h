// The angle a USALS positioner turns to for a satellite: from the site's latitude and longitude and the
// satellite's longitude, on a spherical earth with the satellite on the geostationary orbit.
#pragma once

#include <optional>

namespace tools {

inline constexpr double kEarthRadiusKm = 6378.14;
inline constexpr double kGeostationaryRadiusKm = 42164.57;

// Degrees east of the motor's reference (negative: west) for the satellite at satelliteLongitude seen
// from the site; none when the satellite is out of sight. Longitudes are degrees east (west negative),
// the latitude degrees north (south negative).
std::optional<double> UsalsMotorAngle(double satelliteLongitude, double siteLatitude, double siteLongitude);

}  // namespace tools
