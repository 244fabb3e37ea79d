// Statements of an SQL script (a schema or a data file), to run one by one with Execute.
#pragma once

#include <string>
#include <vector>

// ";" outside literals ends a statement, "--" starts a comment to the end of the line; blank
// statements are left out.
std::vector<std::string> AfxDaoSplitScript(const std::string& text);
