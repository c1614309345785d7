// The USALS motor angle against a second method: the satellite's azimuth and elevation from vectors
// in the site's east-north-up frame, turned into its hour angle by spherical trigonometry (the angle
// a polar mount turns through), for sites in both hemispheres and satellites on both sides; and the
// motor's own turn, modelled as a motor built the same everywhere turning its dish about its axis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>

#include "frames.h"
#include "tools/diseqc_words/diseqc_words.h"
#include "tools/diseqc_words/usals.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double Radians(double degrees) { return degrees * kPi / 180; }
double Degrees(double radians) { return radians * 180 / kPi; }

struct Vector {
  double x, y, z;
};
Vector Plus(Vector a, Vector b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector Times(double k, Vector a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector Cross(Vector a, Vector b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vector Unit(Vector a) { return Times(1 / std::sqrt(Dot(a, a)), a); }

struct Look {
  double elevation;  // degrees above the horizon
  double hourAngleEast;
};

// Site on a sphere of the earth's radius, satellite on the geostationary circle, both in earth-centred
// coordinates; the line of sight in the site's east, north and up gives azimuth and elevation, and
// sin H cos d = -sin A cos h, cos H cos d = sin h cos(lat) - cos h cos A sin(lat) the hour angle H.
Look ByVectors(double satellite, double latitude, double longitude) {
  const double lat = Radians(latitude);
  const double lon = Radians(longitude);
  const double sat = Radians(satellite);
  const double site[3] = {tools::kEarthRadiusKm * std::cos(lat) * std::cos(lon),
                          tools::kEarthRadiusKm * std::cos(lat) * std::sin(lon), tools::kEarthRadiusKm * std::sin(lat)};
  const double bird[3] = {tools::kGeostationaryRadiusKm * std::cos(sat), tools::kGeostationaryRadiusKm * std::sin(sat),
                          0};
  const double sight[3] = {bird[0] - site[0], bird[1] - site[1], bird[2] - site[2]};
  const double east[3] = {-std::sin(lon), std::cos(lon), 0};
  const double north[3] = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
  const double up[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
  auto dot = [&](const double* axis) { return sight[0] * axis[0] + sight[1] * axis[1] + sight[2] * axis[2]; };
  const double e = dot(east);
  const double n = dot(north);
  const double u = dot(up);
  const double elevation = std::atan2(u, std::hypot(e, n));
  const double azimuth = std::atan2(e, n);
  const double westward =
      std::atan2(-std::sin(azimuth) * std::cos(elevation),
                 std::sin(elevation) * std::cos(lat) - std::cos(elevation) * std::cos(azimuth) * std::sin(lat));
  return Look{Degrees(elevation), -Degrees(westward)};
}

struct Case {
  const char* where;
  double satellite;  // degrees east
  double latitude;   // degrees north
  double longitude;  // degrees east
  double angle;      // degrees east, as both methods give it to three decimals
};

const Case kInSight[] = {
    {"19.2E from 52.0N 0.0E", 19.2, 52.0, 0.0, 21.123},
    {"30.0W from 52.0N 0.0E", -30.0, 52.0, 0.0, -32.900},
    {"13.0E from 40.4N 3.7W", 13.0, 40.4, -3.7, 18.831},
    {"91.0W from 45.5N 73.6W", -91.0, 45.5, -73.6, -19.420},
    {"7.0E from 33.9S 18.4E", 7.0, -33.9, 18.4, -13.021},
    {"156.0E from 33.9S 151.2E", 156.0, -33.9, 151.2, 5.488},
    {"61.0W from 34.6S 58.4W", -61.0, -34.6, -58.4, -2.970},
    {"60.0E from the equator at 0.0E", 60.0, 0.0, 0.0, 68.066},
    {"170.0W from 10.0N 170.0E, across the date line", -170.0, 10.0, 170.0, 23.390},
    {"40.0E from 75.0N 0.0E, low in the sky", 40.0, 75.0, 0.0, 41.486},
    {"the satellite due south", 0.0, 52.0, 0.0, 0.0},
};

TEST(UsalsMotorAngle, AgreesWithTheHourAngleFromAzimuthAndElevation) {
  for (const Case& c : kInSight) {
    SCOPED_TRACE(c.where);
    const std::optional<double> angle = tools::UsalsHourAngle(c.satellite, c.latitude, c.longitude);
    const Look look = ByVectors(c.satellite, c.latitude, c.longitude);
    ASSERT_TRUE(angle.has_value());
    EXPECT_GT(look.elevation, 0);
    EXPECT_NEAR(look.hourAngleEast, *angle, 1e-9);
    EXPECT_NEAR(c.angle, *angle, 5e-4);
  }
}

TEST(UsalsMotorAngle, ASatelliteBelowTheHorizonIsOutOfSight) {
  const Case kOutOfSight[] = {
      {"100.0W from 52.0N 0.0E", -100.0, 52.0, 0.0, 0},
      {"60.0E from 75.0N 0.0E", 60.0, 75.0, 0.0, 0},
      {"any from the north pole", 0.0, 90.0, 0.0, 0},
      {"120.0E from 33.9S 18.4E", 120.0, -33.9, 18.4, 0},
  };
  for (const Case& c : kOutOfSight) {
    SCOPED_TRACE(c.where);
    EXPECT_LT(ByVectors(c.satellite, c.latitude, c.longitude).elevation, 0);
    EXPECT_FALSE(tools::UsalsHourAngle(c.satellite, c.latitude, c.longitude).has_value());
    EXPECT_FALSE(tools::UsalsMotorAngle(c.satellite, c.latitude, c.longitude).has_value());
  }
}

// The motor as built: its axis points at the pole above the horizon (the equator's mount at the north
// pole), the dish at the reference looks along the site's meridian at the celestial equator, and a
// turn east is right-handed about the axis, as it is in the north. Turned by the motor angle, the
// dish must look into the plane through the axis and the satellite, on the satellite's side.
TEST(UsalsMotorAngle, TurnsTheDishTowardsTheSatelliteOnEitherHemisphere) {
  for (const Case& c : kInSight) {
    SCOPED_TRACE(c.where);
    const std::optional<double> motor = tools::UsalsMotorAngle(c.satellite, c.latitude, c.longitude);
    ASSERT_TRUE(motor.has_value());
    const double lat = Radians(c.latitude);
    const double lon = Radians(c.longitude);
    const double sat = Radians(c.satellite);
    const Vector axis{0, 0, c.latitude < 0 ? -1.0 : 1.0};
    const Vector up{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    const Vector site = Times(tools::kEarthRadiusKm, up);
    const Vector bird = Times(tools::kGeostationaryRadiusKm, Vector{std::cos(sat), std::sin(sat), 0});
    const Vector sight = Plus(bird, Times(-1, site));
    const Vector reference = Unit(Plus(up, Times(-Dot(up, axis), axis)));
    const double turn = Radians(*motor);
    const Vector dish = Plus(Times(std::cos(turn), reference), Times(std::sin(turn), Cross(axis, reference)));
    const Vector across = Unit(Plus(sight, Times(-Dot(sight, axis), axis)));
    EXPECT_NEAR(1.0, Dot(dish, across), 1e-12);
  }
}

// Each southern site of the table: the bytes from the second method's hour angle with the motor's
// sense south of the equator (the other nibble), and the note the composed command carries.
TEST(UsalsMotorAngle, ASouthernSiteGetsTheOtherDirectionAndSaysSo) {
  struct Southern {
    const char* name;
    const char* bytes;  // worked by hand: 16 x |angle| rounded, E for a satellite west of the site
  };
  const Southern kSites[] = {
      {"usals 7.0E at 33.9S 18.4E", "E0 31 6E E0 D0"},     // 13.021 W in the sky: 208.3 -> D0
      {"usals 156.0E at 33.9S 151.2E", "E0 31 6E D0 58"},  // 5.488 E in the sky: 87.8 -> 58
      {"usals 61.0W at 34.6S 58.4W", "E0 31 6E E0 30"},    // 2.970 W in the sky: 47.5 -> 30
  };
  for (const Southern& site : kSites) {
    SCOPED_TRACE(site.name);
    const tools::Result<tools::ComposedDiSEqC> composed = tools::ComposeDiSEqC(site.name);
    ASSERT_TRUE(composed) << composed.error().what();
    EXPECT_EQ(tools_test::Hex(site.bytes), composed->bytes);
    EXPECT_EQ(tools::kSouthernUsalsNote, composed->note);
  }
  for (const Case& c : kInSight) {
    SCOPED_TRACE(c.where);
    const Look look = ByVectors(c.satellite, c.latitude, c.longitude);
    const bool motorEast = (look.hourAngleEast > 0) != (c.latitude < 0);
    const long sixteenths = std::lround(std::fabs(look.hourAngleEast) * 16);
    const std::uint8_t expected[2] = {
        static_cast<std::uint8_t>((motorEast || sixteenths == 0 ? 0xE0 : 0xD0) | sixteenths >> 8),
        static_cast<std::uint8_t>(sixteenths & 0xFF)};
    char name[96];
    std::snprintf(name, sizeof(name), "usals %.1f%c at %.1f%c %.1f%c", std::fabs(c.satellite),
                  c.satellite < 0 ? 'W' : 'E', std::fabs(c.latitude), c.latitude < 0 ? 'S' : 'N',
                  std::fabs(c.longitude), c.longitude < 0 ? 'W' : 'E');
    const tools::Result<tools::ComposedDiSEqC> composed = tools::ComposeDiSEqC(name);
    ASSERT_TRUE(composed) << name << ": " << composed.error().what();
    ASSERT_EQ(5u, composed->bytes.size()) << name;
    EXPECT_EQ(expected[0], composed->bytes[3]) << name;
    EXPECT_EQ(expected[1], composed->bytes[4]) << name;
    EXPECT_EQ(c.latitude < 0 ? tools::kSouthernUsalsNote : "", composed->note) << name;
  }
}

}  // namespace
