// A recording's origin: the plug-in file's version from its version resource and its SHA-256 from
// the system's provider, against the standard test vectors (one of them longer than a piece read).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/command_line/exit_codes.h"
#include "tools/plugin_loader/plugin_library.h"
#include "tools/probe_capture/recording_origin.h"
#include "tools/probe_hooks/probed_plugin.h"

namespace {

struct Vector {
  const char* name;
  std::string content;
  const char* sha256;
};

TEST(RecordingOrigin, TheSumIsTheFilesSha256) {
  const Vector vectors[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Vector& vector : vectors) {
    SCOPED_TRACE(vector.name);
    const std::string path = std::string("origin-") + vector.name + ".bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(vector.content.data(), 1, vector.content.size(), file);
    std::fclose(file);
    const tools::Result<probe_capture::PluginFile> described = probe_capture::DescribePluginFile(path);
    std::remove(path.c_str());
    ASSERT_TRUE(described) << described.error().what();
    EXPECT_EQ(vector.sha256, described->sha256);
    EXPECT_EQ("", described->version);  // no version resource
  }
}

TEST(RecordingOrigin, TheShippingDllsVersionIsTheProjects) {
  const tools::Result<probe_capture::PluginFile> described =
      probe_capture::DescribePluginFile(plugin_loader::PluginBesideProgram());
  ASSERT_TRUE(described) << described.error().what();
  EXPECT_EQ(std::string(BDAEXT_PROJECT_VERSION) + ".0", described->version);
  EXPECT_EQ(64u, described->sha256.size());
  EXPECT_EQ(std::string(BDAEXT_PROJECT_VERSION), probe_capture::ProbeVersion());
}

TEST(RecordingOrigin, AMissingFileIsSaid) {
  const tools::Result<probe_capture::PluginFile> described = probe_capture::DescribePluginFile("no-such-plugin.dll");
  ASSERT_FALSE(described);
  EXPECT_EQ(std::string("the plug-in file cannot be read (error 2)"), described.error().what());
  EXPECT_EQ(tools::kExitBadInput, described.error().code());
}

}  // namespace
