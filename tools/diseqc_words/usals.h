// The angle a USALS positioner turns to for a satellite: from the site's latitude and longitude and the
// satellite's longitude, on a spherical earth with the satellite on the geostationary orbit.
#pragma once

#include <optional>

namespace tools {

inline constexpr double kEarthRadiusKm = 6378.14;
inline constexpr double kGeostationaryRadiusKm = 42164.57;

// Longitudes are degrees east (west negative), latitudes degrees north (south negative).

// The satellite's hour angle as a polar mount at the site sees it: degrees east of the site's meridian
// (negative: west); none when the satellite is out of sight.
std::optional<double> UsalsHourAngle(double satelliteLongitude, double siteLatitude, double siteLongitude);

// A positioner is built the same everywhere, its axis towards the pole above the horizon: south of the
// equator it faces north, and its own east is the sky's west. The equator counts as north.
bool UsalsSiteIsSouthern(double siteLatitude);

// The angle the motor is sent: the hour angle on the motor's own scale, degrees towards its east
// (positive) or its west (negative); none when the satellite is out of sight.
std::optional<double> UsalsMotorAngle(double satelliteLongitude, double siteLatitude, double siteLongitude);

}  // namespace tools
