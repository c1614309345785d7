// The remote key map: every row's code and the host's command name exactly as the host spells it,
// and the codes that have no row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "remote/key_map.h"

namespace {

// The expected rows are written out apart from the map under test, so a changed code or spelling
// there shows up as a mismatch.
struct Row {
  std::int32_t code;
  const char* name;
};

// The host's command names for the vendor remote, in the map's row order.
const Row kRows[] = {
    {0x00, "Up"},          {0x01, "Down"},
    {0x02, "Right"},       {0x03, "Left"},
    {0x04, "Record"},      {0x05, "Live"},
    {0x06, "CH-"},         {0x07, "Play"},
    {0x08, "CH+"},         {0x09, "VOL+"},
    {0x0A, "Power Off"},   {0x0B, "Timer"},
    {0x0C, "Mute"},        {0x0E, "Play"},
    {0x0F, "VOL-"},        {0x10, "0"},
    {0x11, "1"},           {0x12, "2"},
    {0x13, "3"},           {0x14, "4"},
    {0x15, "5"},           {0x16, "6"},
    {0x17, "7"},           {0x18, "8"},
    {0x19, "9"},           {0x1A, "Last channel"},
    {0x1B, "Favorites"},   {0x1C, "MainOsdMenu"},
    {0x1D, "Cancel"},      {0x1E, "Rewind"},
    {0x1F, "OK"},          {0x40, "Pause"},
    {0x41, "A/B"},         {0x43, "ChangeAudio"},
    {0x44, "EPG"},         {0x45, "Subtitles"},
    {0x46, "F1"},          {0x47, "F2"},
    {0x4A, "ChannelList"}, {0x4C, "Info"},
    {0x4D, "Forward"},     {0x52, "F5"},
    {0x56, "Monitor"},     {0x58, "FullScreen"},
    {0x5A, "F6"},          {0x5C, "F4"},
    {0x5E, "F3"},
};

TEST(RemoteKeyMap, HoldsTheRowsInOrder) {
  // Must stop the test on a mismatch, because the loop indexes both tables with one bound.
  ASSERT_EQ(std::size(kRows), std::size(bdaext::RemoteKeyMap));
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    EXPECT_EQ(kRows[i].code, bdaext::RemoteKeyMap[i].code) << "row " << i + 1;
    // Compares the text, not the addresses of two separate literals. Rows are numbered from 1 in
    // the message.
    EXPECT_STREQ(kRows[i].name, bdaext::RemoteKeyMap[i].name) << "row " << i + 1;
  }
}

TEST(RemoteKeyMap, EveryMappedCodeFindsItsName) {
  for (const Row& row : kRows) {
    const bdaext::RemoteKey* key = bdaext::FindRemoteKey(row.code);
    // Stops here on null because the next line dereferences the key. The code is printed in
    // decimal, so 0x1A appears as 26.
    ASSERT_NE(nullptr, key) << row.code;
    EXPECT_STREQ(row.name, key->name) << row.code;
  }
}

TEST(RemoteKeyMap, UnmappedCodesFindNothing) {
  // The values cover gaps between rows (0x0D, 0x42), the edges of runs (0x20 after 0x1F, 0x3F
  // before 0x40, 0x5F after the last row 0x5E), and large and negative numbers. 0x10000 and
  // 0x80000000 matter because their low 16 bits are 0: a lookup that narrowed the code would take
  // them for 0x00 and return "Up".
  for (std::int32_t code : {0x0D, 0x20, 0x3F, 0x42, 0x48, 0x5B, 0x5F, 0x60, 0xFF, 0xFFFF, 0x10000, -1, -18,
                            static_cast<std::int32_t>(0x80000000U), 0x7FFFFFFF}) {
    EXPECT_EQ(nullptr, bdaext::FindRemoteKey(code)) << code;
  }
}

}  // namespace
