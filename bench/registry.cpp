// The registry's writes and reads on a hive of the program's size, each figure beside a plain
// file doing the same in the same run: every write of the shared store takes the hive's lock and
// reads the file again before it writes it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "system/Registry.h"
#include "testing/BenchAnchors.h"

namespace {

// Both the setup and the timed opens use this key under HKEY_LOCAL_MACHINE, so they work on the
// same values.
constexpr const char* kKey = "SOFTWARE\\Tessmark\\Quovantero";

// Best time of one call in microseconds over several runs of n calls.
double Best(const std::function<void()>& fn, int n, int runs = 5) {
  double best = 1e30;
  for (int r = 0; r < runs; ++r) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) fn();
    std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    // Each run gives its mean per call, and the smallest mean is kept, so a run slowed by other
    // work on the machine drops out: 50 calls in 5000 us count as 100 us.
    best = std::min(best, took.count() / n);
  }
  return best;
}

// The ratio is ours over the anchor, so above 1 the registry is the slower: 30 us beside 20 us
// prints 1.50x.
void Report(const char* what, double ours, const char* anchorWhat, double anchor) {
  std::printf("%-34s %10.1f us   %-34s %10.1f us   %6.2fx\n", what, ours, anchorWhat, anchor, ours / anchor);
}

// Writes a file beside the target and renames it over, so the path holds either the old bytes or
// all of the new. With durable, the data is synced before the rename and the folder after it,
// because the new name is an entry of the folder. A failed open, write or rename ends the program,
// as its time would mean nothing.
void WriteFile(const std::string& path, const std::string& bytes, bool durable) {
  std::string tmp = path + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) std::exit(1);
  if (durable) fsync(fd);
  close(fd);
  if (rename(tmp.c_str(), path.c_str()) != 0) std::exit(1);
  if (durable) {
    int dir = open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(dir);
    close(dir);
  }
}

// Makes a single read, so at most 65536 bytes come back; a file that can't be opened or read gives
// an empty string.
std::string ReadFile(const std::string& path) {
  std::string out(1 << 16, '\0');
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ssize_t n = fd < 0 ? 0 : read(fd, out.data(), out.size());
  if (fd >= 0) close(fd);
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/qvbench-registry.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string root = pattern;
  // Set ahead of the first registry call, so that the hive is made under this run's folder, where
  // it is read from below.
  setenv("QUOVANTERO_ROOT", root.c_str(), 1);

  // About what the program keeps: the settings, the Run value, the player detection keys.
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return 1;
  // Each value holds its own number; the read loop later expects 7 from value7.
  for (int i = 0; i < 16; ++i) {
    DWORD v = (DWORD)i;
    RegSetValueExA(h, ("value" + std::to_string(i)).c_str(), 0, REG_DWORD, (const BYTE*)&v, 4);
  }
  for (int i = 0; i < 40; ++i) {
    HKEY sub = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Classes\\CLSID\\{" + std::to_string(i) + "}").c_str(), 0, nullptr,
                    0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    // The 23 bytes are the 22 characters and the closing null.
    RegSetValueExA(sub, nullptr, 0, REG_SZ, (const BYTE*)"A control of some kind", 23);
    RegCloseKey(sub);
  }
  // The hive must be on disk before it is read below: its bytes are what the plain file writes in
  // every round.
  RegFlushKey(h);
  const std::string hive = root + "/registry/machine.hive";
  const std::string bytes = ReadFile(hive);
  const std::string plain = root + "/plain.file";
  std::printf("hive of %zu bytes\n", bytes.size());
  std::printf("%-34s %13s   %-34s %13s   %7s\n", "registry (best of the runs)", "", "plain file", "", "ratio");

  DWORD counter = 0;
  double ours = Best([&] {
    // A new number for each call, so no set repeats the stored value; after 5 runs of 50 calls it
    // stands at 250.
    ++counter;
    RegSetValueExA(h, "load_program_steps", 0, REG_DWORD, (const BYTE*)&counter, 4);
    RegFlushKey(h);
  }, 50);
  double anchor = Best([&] { WriteFile(plain, bytes, true); }, 50);
  Report("set + RegFlushKey", ours, "write, fsync, rename, fsync folder", anchor);
  // What each side wrote is there to be read: the last value, the whole file.
  auto lastWritten = [&] {
    // A query that fails leaves 0, which can't match the counter.
    DWORD v = 0, size = 4;
    RegQueryValueExA(h, "load_program_steps", nullptr, nullptr, (LPBYTE)&v, &size);
    return (long long)v;
  };
  qvtest::ExpectSameResult("the last value written", lastWritten(), (long long)counter);
  qvtest::ExpectSameResult("the file written", ReadFile(plain), bytes);

  ours = Best([&] {
    HKEY k = nullptr;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &k);
    ++counter;
    RegSetValueExA(k, "load_program_steps", 0, REG_DWORD, (const BYTE*)&counter, 4);
    RegCloseKey(k);
  }, 500);
  // Without the syncs, since the registry side doesn't call RegFlushKey here either.
  anchor = Best([&] { WriteFile(plain, bytes, false); }, 500);
  Report("open + set + close", ours, "write + rename", anchor);
  qvtest::ExpectSameResult("the last value written", lastWritten(), (long long)counter);
  qvtest::ExpectSameResult("the file written", ReadFile(plain), bytes);

  // These carry the last result out of the timed calls, so that it can be checked after them.
  DWORD read = 0;
  size_t fileRead = 0;
  ours = Best([&] {
    HKEY k = nullptr;
    DWORD v = 0, size = 4;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &k);
    RegQueryValueExA(k, "value7", nullptr, nullptr, (LPBYTE)&v, &size);
    RegCloseKey(k);
    read = v;
  }, 5000);
  anchor = Best([&] { fileRead = ReadFile(plain).size(); }, 5000);
  qvtest::ExpectSameResult("the value read", (long long)read, 7);
  qvtest::ExpectSameResult("the file read", (long long)fileRead, (long long)bytes.size());
  Report("open + query + close", ours, "read of the file", anchor);

  RegCloseKey(h);
  // Flushed while the folder still exists; it is removed next.
  AfxFlushRegistry();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
