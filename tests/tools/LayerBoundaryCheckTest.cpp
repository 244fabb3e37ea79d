// The check that keeps the program above the layer (tools/check-layer-boundary.sh), run on a
// small tree of its own with an include of every kind planted in it.
#include <gtest/gtest.h>

#include <string>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "helpers/ShellCommand.h"

namespace {

class LayerBoundaryCheckTest : public qvtest::DataRootTest {};

TEST_F(LayerBoundaryCheckTest, NamesEveryFileAboveTheLayerThatReachesBelowIt) {
  // The layer of the tree: a header that exposes a library, one that says it is internal, and a
  // public one.
  qvtest::WriteFile(Root() + "/platform/ui/Exposing.h", "#pragma once\n#include <QWidget>\n");
  qvtest::WriteFile(Root() + "/platform/gdi/Hidden.h", "// The bitmaps as the layer keeps them. Layer-internal.\n");
  qvtest::WriteFile(Root() + "/platform/core/Open.h", "#pragma once\n");
  struct Case {
    const char* file;
    const char* include;
    bool refused;
  } cases[] = {
      {"shell/Curl.cpp", "#include <curl/curl.h>", true},
      {"foundation/Sodium.h", "#include <sodium.h>", true},
      {"database/Collation.cpp", "#include <unicode/ucol.h>", true},
      {"playback/Player.cpp", "  #  include <mpv/client.h>", true},
      {"maintenance/Mixer.cpp", "#include <alsa/asoundlib.h>", true},
      {"skin/Plain.cpp", "#include <sqlite3.h>", true},
      {"skin/Qt.cpp", "#include <QtCore/QString>", true},
      {"tests/shell/Window.cpp", "#include \"ui/Exposing.h\"", true},
      {"bench/Pictures.cpp", "#include \"platform/gdi/Hidden.h\"", true},
      {"tests/platform/Layer.cpp", "#include <QWidget>", false},
      {"tests/platform/Inside.cpp", "#include \"ui/Exposing.h\"", false},
      {"shell/Fine.cpp", "#include \"core/Open.h\"", false},
      {"shell/Standard.cpp", "#include <vector>", false},
      {"shell/Comment.cpp", "// #include <curl/curl.h>", false},
  };
  for (const Case& c : cases) qvtest::WriteFile(Root() + "/" + c.file, std::string("\n") + c.include + "\n");

  EXPECT_EQ(qvtest::RunShellCommand("bash '" QV_SOURCE_DIR "/tools/check-layer-boundary.sh' . > found.txt", Root()), 1u);

  const std::string found = qvtest::ReadFile(Root() + "/found.txt");
  for (const Case& c : cases) {
    const bool named = found.find(std::string(c.file) + ":2: ") != std::string::npos;
    EXPECT_EQ(named, c.refused) << c.file << "\n" << found;
  }
}

}  // namespace
