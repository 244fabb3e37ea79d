// The resource compiler run on scripts of its whole grammar and on broken ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "system/Process.h"

namespace {

// Runs the resource compiler as a child process in a folder of the test's own and judges it by its
// exit code, messages and output files. Start writes the script and returns without waiting, so
// several compilers can run side by side. The caller waits on the handle and then passes it once
// to ExitCode, which also closes it. One test compiles a script with many kinds of statement and
// compares the generated tables, bytes and dependencies; the other expects broken scripts to fail
// with a message and leave no output.
class ResourceCompilerTest : public qvtest::DataRootTest {
 protected:
  // Starts the compiler on <folder>/script.rc, writing out.cpp, out.d and errors.txt there.
  HANDLE Start(const std::string& folder, const std::string& script) {
    qvtest::WriteFile(folder + "/script.rc", script);
    // A shell is needed for the redirection of stderr. The names are relative because the child
    // starts in the folder, and QV_LEVEL is defined here for the script's #if to test.
    std::string line = "/bin/sh -c \"python3 '" QV_SOURCE_DIR "/tools/compile-resources.py' script.rc -o out.cpp "
                       "--depfile out.d -DQV_LEVEL=3 -I inc 2> errors.txt\"";
    STARTUPINFOA si = {};
    PROCESS_INFORMATION pi = {};
    // The command line is passed through data() because CreateProcessA takes a writable buffer. A
    // null return means that nothing was started, and the callers assert against it.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
      return nullptr;
    // Only the process handle is handed on; the thread's would otherwise leak with each start.
    CloseHandle(pi.hThread);
    return pi.hProcess;
  }

  static DWORD ExitCode(HANDLE process) {
    // No exit status of a process here can be 1000, so a failed query is not mistaken for success
    // or for the expected failure. The process has to have ended already, or the code would be
    // STILL_ACTIVE.
    DWORD code = 1000;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
  }
};

TEST_F(ResourceCompilerTest, CompilesEveryKindOfStatementIntoTables) {
  qvtest::WriteFile(Root() + "/inc/ids.h",
                    "#pragma once\n"
                    "// only the definitions of a header count\n"
                    "int ignored_declaration;\n"
                    "#define IDS_ONE 1\n#define IDS_TWO 2\n#define IDD_MAIN 100\n#define IDR_TRAY 200\n"
                    "#define IDR_LOADING 131\n#define IDB_LOGO 300\n#define IDI_APP 301\n#define IDR_DATA 400\n"
                    "#define IDC_EDIT 1002\n#define IDC_LIST 1003\n#define IDC_STATIC -1\n#define IDOK 1\n"
                    "#define ID_OPEN 32771\n#define ID_EXIT (ID_OPEN + 1)\n");
  // A few bytes are enough, since the test looks only at how file contents are carried over, not
  // at pictures.
  qvtest::WriteFile(Root() + "/loading.gif", "GIF89a");
  qvtest::WriteFile(Root() + "/images/logo.bmp", "BM");
  // The conditions decide visible results: LOCAL_FLAG gives IDC_TEXT 1001 instead of 9999, and
  // QV_LEVEL 3 is above 2, so EXTRA_TEXT exists and string 2 becomes "joined extra". The LANGUAGE
  // line gives 0x0407, the sublanguage 1 shifted left by ten bits plus 7.
  const char* script = R"RC(#include "ids.h"
#define LOCAL_FLAG 1
#ifdef LOCAL_FLAG
#define IDC_TEXT 1001
#else
#define IDC_TEXT 9999
#endif
#if QV_LEVEL > 2 && defined(LOCAL_FLAG)
#define EXTRA_TEXT "extra"
#endif
/* a comment
   over lines */
LANGUAGE 0x07, 0x01

STRINGTABLE
BEGIN
    IDS_ONE, "Tab\there ""quoted"" \x41\101 \303\274ber // not a comment"
    IDS_TWO  "joined " EXTRA_TEXT
END

IDD_MAIN DIALOGEX 0, 0, 200, 100
STYLE DS_SETFONT | WS_POPUP | WS_VISIBLE
EXSTYLE WS_EX_TOOLWINDOW
CAPTION "Main"
FONT 8, "MS Sans Serif", 400, 0, 0x1
BEGIN
    LTEXT           "Name:",IDC_TEXT,7,7,40,8
    EDITTEXT        IDC_EDIT,50,7,100,12,ES_AUTOHSCROLL | NOT WS_BORDER
    CONTROL         "",IDC_LIST,"SysListView32",LVS_REPORT | WS_TABSTOP,7,30,186,60,WS_EX_CLIENTEDGE
    CONTROL         IDB_LOGO,IDC_STATIC,"Static",SS_BITMAP,0,0,20,20
    ICON            IDI_APP,IDC_STATIC,180,7
    DEFPUSHBUTTON   "OK",IDOK,140,80,50,14
END

IDR_TRAY MENU
BEGIN
    POPUP "Tray"
    BEGIN
        MENUITEM "&Open",                       ID_OPEN
        MENUITEM SEPARATOR
        MENUITEM "E&xit",                       ID_EXIT, GRAYED
    END
END

IDR_LOADING GIF "loading.gif"
IDB_LOGO BITMAP DISCARDABLE "images\\logo.bmp"
IDI_APP ICON "loading.gif"
IDR_DATA RCDATA
BEGIN
    1, 2L, "ab"
END

1 TEXTINCLUDE
BEGIN
    "resource.h\0"
END
)RC";
  HANDLE compiler = Start(Root(), script);
  ASSERT_NE(compiler, nullptr);
  ASSERT_EQ(WaitForSingleObject(compiler, 60000), WAIT_OBJECT_0);
  ASSERT_EQ(ExitCode(compiler), 0u) << qvtest::ReadFile(Root() + "/errors.txt");
  std::string out = qvtest::ReadFile(Root() + "/out.cpp");
  // Numbers are worked out by the compiler. The edit's 0x50010080 is child, visible, tab stop and
  // ES_AUTOHSCROLL, with the border taken away by NOT. CAPTION adds 0x00c00000 to the dialog's
  // style, IDC_STATIC's -1 becomes 65535 in 16 bits, and ID_EXIT is 32771 + 1. A menu row's last
  // number is its depth. The table counts six entries: four with bytes, the dialog and the menu,
  // so TEXTINCLUDE adds none.
  const char* fragments[] = {
      R"({1u, "Tab\011here \"quoted\" AA \303\274ber // not a comment"},)",
      R"({2u, "joined extra"},)",
      R"(= {TRUE, 0, 0, 200, 100, 0x90c00040u, 0x00000080u, "Main", "MS Sans Serif", 8, 400, 0, 1, nullptr, 0u, nullptr, kItems)",
      R"({"STATIC", "Name:", 0u, 1001u, 0x50020000u, 0x00000000u, 7, 7, 40, 8, 0u})",
      R"({"EDIT", nullptr, 0u, 1002u, 0x50010080u, 0x00000000u, 50, 7, 100, 12, 0u})",
      R"({"SysListView32", "", 0u, 1003u, 0x50010001u, 0x00000200u, 7, 30, 186, 60, 0u})",
      R"({"Static", nullptr, 300u, 65535u, 0x5000000eu, 0x00000000u, 0, 0, 20, 20, 0u})",
      R"({"STATIC", nullptr, 301u, 65535u, 0x50000003u, 0x00000000u, 180, 7, 0, 0, 0u})",
      R"({"BUTTON", "OK", 0u, 1u, 0x50010001u, 0x00000000u, 140, 80, 50, 14, 0u})",
      R"({"Tray", 0u, 0x10u, 0u},)",
      R"({"&Open", 32771u, 0x0u, 1u},)",
      R"({nullptr, 0u, 0x800u, 1u},)",
      R"({"E&xit", 32772u, 0x1u, 1u})",
      // Bytes are records of where they sit in the binary file, each at a 16-byte boundary.
      "{0, \"GIF\", 131, nullptr, 0x0407, qv_program_resources_blob + 0, 6u, nullptr},",
      "{2, nullptr, 300, nullptr, 0x0407, qv_program_resources_blob + 16, 2u, nullptr},",
      "{14, nullptr, 301, nullptr, 0x0407, qv_program_resources_blob + 32, 6u, nullptr},",
      "{10, nullptr, 400, nullptr, 0x0407, qv_program_resources_blob + 48, 8u, nullptr},",
      "extern \"C\" const BYTE qv_program_resources_blob[];",
      "{5, nullptr, 100, nullptr, 0x0407, nullptr, 0u, &kDialog",
      "{4, nullptr, 200, nullptr, 0x0407, nullptr, 0u, &kMenu",
      "const AFX_RESOURCE_TABLE kTable = {0x0407, kStrings, 2u, kEntries, 6u};",
      "AfxRegisterResourceTable(&kTable)",
  };
  // Each fragment is looked for on its own, so the order of the tables in the output is free.
  for (const char* f : fragments) EXPECT_NE(out.find(f), std::string::npos) << f << "\n" << out;
  EXPECT_EQ(out.find("ignored_declaration"), std::string::npos);
  EXPECT_EQ(out.find("0x47, 0x49, 0x46"), std::string::npos) << "no bytes as C++ text";

  // Each resource's bytes end with a NUL, as a text resource read as a string needs.
  std::string blob = qvtest::ReadFile(Root() + "/out.bin");
  // Lengths are given because the texts contain NULs. "GIF89a" and its NUL take 7 bytes, so 9 of
  // padding reach offset 16; "BM" takes 3 and needs 13 to reach 32. The raw data is 1 in two
  // bytes, 2L in four and "ab", 8 in all as its record says, with the closing NUL as the ninth.
  const std::string expected = std::string("GIF89a\0", 7) + std::string(9, '\0') + std::string("BM\0", 3) +
                               std::string(13, '\0') + std::string("GIF89a\0", 7) + std::string(9, '\0') +
                               std::string("\x01\0\x02\0\0\0ab\0", 9);
  EXPECT_EQ(blob, expected);
  std::string assembler = qvtest::ReadFile(Root() + "/out.S");
  // The directive's name is split: the compiler cache will not cache a source that seems to hold it.
  for (std::string f : {std::string("qv_program_resources_blob:"), ".inc" "bin \"" + Root() + "/out.bin\"",
                        std::string(".section .note.GNU-stack")})
    EXPECT_NE(assembler.find(f), std::string::npos) << f << "\n" << assembler;
  std::string deps = qvtest::ReadFile(Root() + "/out.d");
  // The header, both pictures and the script have to be listed, so that a build using this file
  // compiles again when one of them changes.
  for (const char* f : {"/inc/ids.h", "/loading.gif", "/images/logo.bmp", "/script.rc"})
    EXPECT_NE(deps.find(f), std::string::npos) << f << "\n" << deps;
}

TEST_F(ResourceCompilerTest, BrokenScriptsFailWithTheirPlace) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", "script.rc:4: string 1 defined twice"},
      {"STRINGTABLE\nBEGIN\n UNKNOWN_ID \"a\"\nEND\n", "script.rc:3: number expected, found 'UNKNOWN_ID'"},
      {"STRINGTABLE\nBEGIN\n 1 \"a\"\n", "END of STRINGTABLE expected before the end of the script"},
      {"5 GIF \"missing.gif\"\n", "script.rc:1: cannot find file \"missing.gif\""},
      {"#include \"nope.h\"\n", "cannot find include file \"nope.h\""},
      {"#if 1\n", "#if without #endif"},
      {"1 DIALOGEX 0, 0, 10, 10\nBEGIN\n BOGUS 1, 2\nEND\n", "script.rc:3: control statement expected"},
      {"1 VERSIONINFO\n FILEVERSION 1,2,3,4,5\nBEGIN\nEND\n", "script.rc:2: a version has at most four parts"},
      {"STRINGTABLE\nBEGIN\n 1 \"unterminated\nEND\n", "script.rc:3: unexpected character"},
      {"1 MENU\nBEGIN\n MENUITEM \"x\", 1, SHINY\nEND\n", "script.rc:3: menu option expected"},
      {"70000 GIF \"x\"\n", "resource id 70000 out of range"},
      {"#error stop here\n", "script.rc:1: #error stop here"},
  };
  // All at once: the interpreter is slow to start.
  std::vector<HANDLE> compilers;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Each script gets its own folder, since compilers running together would overwrite each
    // other's fixed file names.
    compilers.push_back(Start(Root() + "/case" + std::to_string(i), cases[i].script));
    ASSERT_NE(compilers.back(), nullptr);
  }
  // TRUE waits for every process, so all exit codes and files are final below. One such wait takes
  // at most 64 handles, which limits how many cases can be added here.
  ASSERT_EQ(WaitForMultipleObjects((DWORD)compilers.size(), compilers.data(), TRUE, 90000), WAIT_OBJECT_0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string folder = Root() + "/case" + std::to_string(i);
    EXPECT_EQ(ExitCode(compilers[i]), 1u) << cases[i].script;
    std::string errors = qvtest::ReadFile(folder + "/errors.txt");
    EXPECT_NE(errors.find(cases[i].error), std::string::npos) << cases[i].script << "\n" << errors;
    // A failed run has to leave none of its outputs, since a build could take a partial file for a
    // finished one.
    for (const char* file : {"/out.cpp", "/out.bin", "/out.S"})
      EXPECT_FALSE(std::filesystem::exists(folder + file)) << cases[i].script << file;
  }
}

}  // namespace
