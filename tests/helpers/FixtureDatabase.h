// Small channel databases for tests: the schema of res/ plus the rows a test needs.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

// The password fixture files are made with.
extern const char* const kFixturePassword;

// Splits a script into statements (";" outside literals ends one; "--" starts a comment).
std::vector<std::string> SplitScript(const std::string& text);

// Creates an encrypted database at path with the full schema and then runs each statement.
void MakeFixtureDatabase(const std::string& path, const std::vector<std::string>& statements = {},
                         const std::string& password = kFixturePassword);

// Runs statements on an existing fixture file.
void RunOnDatabase(const std::string& path, const std::vector<std::string>& statements,
                   const std::string& password = kFixturePassword);

}  // namespace qvtest
