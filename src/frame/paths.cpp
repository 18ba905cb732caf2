// Path normalisation: the absolute, resolved form of a file name and its
// text form.
#include <filesystem>
#include <vector>

#include "frame/frame.h"

namespace vorel {

static bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string path_text(std::string_view resolved, bool windows) {
  std::string text(resolved);
  if (windows) {
    auto lower = [&](size_t from, size_t to) {
      for (size_t i = from; i < to; ++i)
        if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
    };
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'))) {
      // A drive letter with its colon.
      lower(0, 1);
    } else if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
      // A network path: the server and share names after the two leading
      // separators, up to the separator that ends the share.
      size_t end = 2, separators = 0;
      while (end < text.size() && !(is_separator(text[end]) && ++separators == 2)) ++end;
      lower(2, end);
    }
  }
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

namespace fs = std::filesystem;

// Whether `folder` (resolved) is a process's folder of open descriptors:
// /proc/<process>/fd or /proc/<process>/task/<thread>/fd, where /dev/fd,
// /proc/self and /proc/thread-self lead.
static bool is_descriptor_folder(const fs::path& folder) {
  std::vector<fs::path> parts(folder.begin(), folder.end());
  const size_t n = parts.size();
  if (n < 4 || parts[0] != "/" || parts[1] != "proc" || parts[n - 1] != "fd") return false;
  return n == 4 || (n == 6 && parts[3] == "task");
}

// Resolves an absolute path one component at a time, as the system's own
// path resolution does: every symbolic link is replaced by its target, also
// one whose target does not exist yet (a save through a link writes the
// target, so the target is the file's name), and ".." leaves the resolved
// parent. False for a link loop or a link that cannot be read. Sets
// `through_descriptor` when a link passed is an open descriptor's.
static bool resolve_links(const fs::path& absolute, fs::path& resolved,
                          bool* through_descriptor = nullptr) {
  constexpr int MAX_LINKS = 40;
  std::vector<fs::path> pending;  // the components still to resolve, last first
  auto push_components = [&](const fs::path& p) {
    std::vector<fs::path> parts(p.begin(), p.end());
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  };
  push_components(absolute.relative_path());
  resolved = absolute.root_path();
  int links = 0;
  while (!pending.empty()) {
    fs::path part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      resolved = resolved.parent_path();
      continue;
    }
    fs::path next = resolved / part;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(next, ec))) {
      resolved = std::move(next);
      continue;
    }
    fs::path target = fs::read_symlink(next, ec);
    if (ec || ++links > MAX_LINKS) return false;
    if (through_descriptor && is_descriptor_folder(resolved)) *through_descriptor = true;
    // A relative target is read from the link's own folder.
    if (target.is_absolute()) {
      resolved = target.root_path();
      push_components(target.relative_path());
    } else {
      push_components(target);
    }
  }
  return true;
}

std::string normalize_path(const std::string& p) {
  std::error_code ec;
  // The empty name stands for the working directory itself.
  fs::path absolute = p.empty() ? fs::current_path(ec) : fs::absolute(fs::path(p), ec);
  if (ec) absolute = fs::path(p);
  fs::path resolved;
  // A name that the system would cut short is only made absolute: neither
  // its links nor its ".." may make it another, valid name; the open that
  // it reaches refuses it.
  if (file_name_fault(p)) resolved = absolute;
  // A link loop or an unreadable link: keep the lexical form.
  else if (!absolute.is_absolute() || !resolve_links(absolute, resolved))
    resolved = absolute.lexically_normal();
  if (!resolved.has_filename() && resolved.has_relative_path()) resolved = resolved.parent_path();
#ifdef _WIN32
  return path_text(resolved.string(), true);
#else
  return path_text(resolved.string(), false);
#endif
}

bool reaches_open_descriptor(const std::string& p) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(p), ec);
  fs::path resolved;
  bool through_descriptor = false;
  if (p.empty() || ec || file_name_fault(p)) return false;
  resolve_links(absolute, resolved, &through_descriptor);
  return through_descriptor;
}

std::optional<std::string> normalize_path(const std::optional<std::string>& p) {
  if (!p) return std::nullopt;
  return normalize_path(*p);
}

}  // namespace vorel
