// The web engine's start inside the program: it keeps the program's signal handlers (the exit
// path on a termination signal) and the environment's variables, and it sets up the one profile
// every page view uses.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "webengine/WebPageView.h"

namespace {

void IgnoreSignal(int) {}

TEST(WebEngine, ItsStartKeepsTheProgramsSignalHandlers) {
  const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction mine {}, before[3];
  mine.sa_handler = IgnoreSignal;
  sigemptyset(&mine.sa_mask);
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &mine, &before[i]);
  QWebEngineProfile* profile = qvweb::Profile();
  ASSERT_NE(profile, nullptr);
  {
    qvweb::CWebPageView view(nullptr);
    view.Open(QUrl("about:blank"));
  }
  for (int i = 0; i < 3; ++i) {
    struct sigaction now {};
    sigaction(kSignals[i], nullptr, &now);
    EXPECT_EQ(now.sa_handler, &IgnoreSignal) << strsignal(kSignals[i]);
    sigaction(kSignals[i], &before[i], nullptr);
  }
  EXPECT_TRUE(profile->isOffTheRecord());
  EXPECT_EQ(profile->httpCacheType(), QWebEngineProfile::NoCache);
  EXPECT_FALSE(profile->settings()->testAttribute(QWebEngineSettings::PluginsEnabled));
  EXPECT_EQ(qvweb::Profile(), profile);
}

std::set<std::string> EnvironmentNames() {
  std::set<std::string> names;
  for (char** e = environ; *e; ++e) names.emplace(*e, std::strcspn(*e, "="));
  return names;
}

// The start-up's threads read the environment while the engine starts: a variable the start
// added would move the environment's table and free the old one under them.
TEST(WebEngine, ItsStartAddsNoVariableToTheEnvironment) {
  const std::set<std::string> before = EnvironmentNames();
  ASSERT_NE(qvweb::Profile(), nullptr);
  const std::set<std::string> after = EnvironmentNames();
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
  EXPECT_EQ(added, std::vector<std::string>());
}

}  // namespace
