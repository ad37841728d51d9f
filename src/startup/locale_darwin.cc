/*
 * Runs the `defaults` tool with its output on a pipe, collects the text, and parses the printed
 * list into language tags. The parser needs no macOS call and works on any string. The child is
 * reaped before its output is judged, and output from a failed command is discarded.
 */
#include "src/startup/locale_darwin.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "src/startup/locale.h"

extern char** environ;

namespace ferrowind {

internal::Expected<std::vector<std::string>> parseAppleLanguages(std::string_view text) {
  auto open = text.find('(');
  auto close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return internal::Fail("AppleLanguages is not a list");
  }
  std::string_view body = text.substr(open + 1, close - open - 1);
  std::vector<std::string> tags;
  while (!body.empty()) {
    auto comma = body.find(',');
    std::string_view item = body.substr(0, comma);
    // Without a comma this was the last entry, and the emptied body ends the loop. The blank item
    // after a trailing comma fails isLanguageTag and is dropped.
    body = comma == std::string_view::npos ? std::string_view{} : body.substr(comma + 1);
    while (!item.empty() && std::strchr(" \t\r\n\"", item.front()) != nullptr)
      item.remove_prefix(1);
    while (!item.empty() && std::strchr(" \t\r\n\"", item.back()) != nullptr) item.remove_suffix(1);
    std::string tag(item);
    // Underscores are accepted as separators: "en_US" becomes "en-US".
    for (char& c : tag) {
      if (c == '_') c = '-';
    }
    if (isLanguageTag(tag)) tags.push_back(tag);
  }
  if (tags.empty()) return internal::Fail("AppleLanguages holds no language");
  return tags;
}

internal::Expected<std::vector<std::string>> detectDarwinLocales() {
  int fds[2];
  if (pipe(fds) != 0) return internal::Fail(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's actions run in the order added, so the write end must be duplicated onto standard
  // output before it is closed.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char arg0[] = "defaults", arg1[] = "read", arg2[] = "-g", arg3[] = "AppleLanguages";
  char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, hence strerror(err) below and not errno.
  int err = posix_spawnp(&pid, "defaults", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the read loop would never see end of file.
  close(fds[1]);
  if (err != 0) {
    close(fds[0]);
    return internal::Fail(std::string("defaults: ") + std::strerror(err));
  }
  std::string out;
  char buf[4096];
  // A preference list is small; more than this is not a language list.
  constexpr size_t kMaxOutput = 1 << 16;
  while (out.size() < kMaxOutput) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  // Closed before waiting: a child still writing after the size cap then gets a broken pipe and
  // cannot block waitpid forever.
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal counts as failed, like one with a non-zero status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return internal::Fail("defaults read -g AppleLanguages failed");
  }
  return parseAppleLanguages(out);
}

}  // namespace ferrowind
