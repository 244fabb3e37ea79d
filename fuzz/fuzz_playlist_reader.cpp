// Feeds the media layer's playlist readers arbitrary bytes as a playlist from the network: every
// form is read, the playlist the hosts would write is written from it under the network's rule,
// and what is written is read again; checks the bounds and that nothing read names a local file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/MediaAddress.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const qvmedia::PlaylistForm kForms[] = {qvmedia::PlaylistForm::kAsx, qvmedia::PlaylistForm::kReference,
                                        qvmedia::PlaylistForm::kM3u, qvmedia::PlaylistForm::kRam};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string base = "http://h.invalid/p/list.asx";
  const std::string text = qvmedia::DecodePlaylistText(bytes);
  Check(text.size() <= 3 * bytes.size());
  qvmedia::SniffPlaylist(text, "video/x-ms-asf", base);
  for (qvmedia::PlaylistForm form : kForms)
    Check(qvmedia::ReadPlaylistItems(bytes, form, base).size() <= qvmedia::kMaxPlaylistEntries);
  // What the rewrite writes, read back from its local file as the control reads it, names no local
  // entry and gives just what it counted; written again, it stays as it is.
  size_t entries = 99;
  const std::string written = qvmedia::WriteNetworkAsx(bytes, base, &entries);
  Check(written.empty() == (entries == 0));
  if (!written.empty()) {
    const std::string file = "/tmp/zqvtempasx.asx";
    Check(qvmedia::SniffPlaylist(written, std::string(), file) == qvmedia::PlaylistForm::kAsx);
    const std::vector<qvmedia::PlaylistItem> items = qvmedia::ReadPlaylistItems(written, qvmedia::PlaylistForm::kAsx, file);
    Check(items.size() == entries);
    for (const qvmedia::PlaylistItem& item : items) Check(!qvmedia::IsLocalAddress(item.url));
    size_t again = 0;
    Check(qvmedia::WriteNetworkAsx(written, file, &again) == written && again == entries);
  }
  // Each line as a reference against a network base never becomes local by resolution alone.
  size_t start = 0;
  for (int n = 0; n < 64 && start < text.size(); ++n) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    const std::string line = text.substr(start, nl - start);
    start = nl + 1;
    const std::string resolved = qvmedia::ResolveAddress(base, line);
    if (!qvmedia::IsLocalAddress(line)) Check(!qvmedia::IsLocalAddress(resolved) || resolved == line);
  }
  return 0;
}
