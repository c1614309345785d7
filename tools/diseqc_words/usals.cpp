// The USALS motor angle: the satellite's hour angle as a polar mount at the site sees it,
// atan(r_sat sin(d) / (r_sat cos(d) - r_eq cos(latitude))) with d the site's longitude less the
// satellite's, east when the satellite lies east of the site; south of the equator the motor turns
// the other way for the same sky.
#include "tools/diseqc_words/usals.h"

#include <cmath>

namespace tools {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFullTurn = 360;
constexpr double kHalfTurn = 180;

double Radians(double degrees) { return degrees * kPi / kHalfTurn; }
double Degrees(double radians) { return radians * kHalfTurn / kPi; }

}  // namespace

std::optional<double> UsalsHourAngle(double satelliteLongitude, double siteLatitude, double siteLongitude) {
  // The difference the short way round, so 170E seen from 170W is 20 degrees west, not 340 east.
  double delta = std::fmod(siteLongitude - satelliteLongitude, kFullTurn);
  if (delta > kHalfTurn) delta -= kFullTurn;
  if (delta <= -kHalfTurn) delta += kFullTurn;
  const double d = Radians(delta);
  const double latitude = Radians(siteLatitude);
  if (std::cos(latitude) * std::cos(d) <= kEarthRadiusKm / kGeostationaryRadiusKm) return std::nullopt;
  // In sight the denominator is positive, so atan keeps the side: a satellite east of the site has a
  // negative difference, and the angle east is the negated arc tangent.
  const double westward = std::atan(kGeostationaryRadiusKm * std::sin(d) /
                                    (kGeostationaryRadiusKm * std::cos(d) - kEarthRadiusKm * std::cos(latitude)));
  return -Degrees(westward);
}

bool UsalsSiteIsSouthern(double siteLatitude) { return siteLatitude < 0; }

std::optional<double> UsalsMotorAngle(double satelliteLongitude, double siteLatitude, double siteLongitude) {
  const std::optional<double> hourAngle = UsalsHourAngle(satelliteLongitude, siteLatitude, siteLongitude);
  if (!hourAngle) return std::nullopt;
  return UsalsSiteIsSouthern(siteLatitude) ? -*hourAngle : *hourAngle;
}

}  // namespace tools
