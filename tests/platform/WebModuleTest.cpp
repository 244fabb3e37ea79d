// The web module: the program starts without the web engine's libraries, and the layer opens the
// module, prepared once, when pages need it.
#include <gtest/gtest.h>

#include <QWebEngineUrlScheme>

#include <cstdio>
#include <string>

#include "BuildPaths.h"
#include "web/WebModule.h"

namespace {

// What the dynamic loader would load for a program at its start, one library a line.
std::string LibrariesAtStart(const std::string& program) {
  std::string out;
  FILE* p = popen(("ldd '" + program + "' 2>&1").c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) out += line;
  pclose(p);
  return out;
}

TEST(WebModule, TheProgramStartsWithoutTheWebEngineAndFindsTheModuleBesideIt) {
  const std::string libraries = LibrariesAtStart(QV_BINARY_DIR "/quovantero");
  ASSERT_NE(libraries.find("libQt6Widgets"), std::string::npos) << libraries;
  for (const char* engine : {"libQt6WebEngineCore", "libQt6WebEngineWidgets", "libQt6Quick", "libqv_web"})
    EXPECT_EQ(libraries.find(engine), std::string::npos) << engine << " is loaded at every start";
  EXPECT_NE(LibrariesAtStart(QV_BINARY_DIR "/libqv_web.so").find("libQt6WebEngineCore"), std::string::npos);
}

TEST(WebModule, OpensOnceAndPreparesThePageCommandSchemes) {
  const qvweb::CWebModuleFunctions* module = qvweb::WebModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(qvweb::WebModule(), module);
  for (const char* name : {"play", "app"}) EXPECT_EQ(QWebEngineUrlScheme::schemeByName(name).name(), name);
}

}  // namespace
