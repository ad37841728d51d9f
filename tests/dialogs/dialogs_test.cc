/*
 * Literal strings go in and returned values are compared: the tests check how arguments for a URL
 * opener and a file dialog are built, and how a dialog's printed answer is turned back into paths.
 * The two directions belong together, because the separator chosen when the arguments are built is
 * the one the parser has to cut at. The darwin and linux helpers are both tested here, whichever
 * platform builds the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/image_picker/file_darwin.h"
#include "plugins/image_picker/file_linux.h"
#include "plugins/url_launcher/url_command.h"

namespace ferrowind {
namespace {

using Strings = std::vector<std::string>;

// Spaces, semicolons and quotes stay inside one element, since the URL is handed over whole and
// not split as a shell would do. Only the pair of the open command and a leading dash gains an
// extra element.
TEST(UrlArguments, TheUrlIsOneArgumentAndNeverAnOption) {
  struct Case {
    const char* name;
    url_launcher::UrlCommand command;
    std::string url;
    Strings expected;
  } cases[] = {
      {"open, ordinary",
       url_launcher::kOpenCommand,
       "https://a.example/?q=1;2",
       {"https://a.example/?q=1;2"}},
      {"open, leading dash", url_launcher::kOpenCommand, "-a Terminal", {"--", "-a Terminal"}},
      {"xdg-open, ordinary", url_launcher::kXdgOpenCommand, "x y \"z\"", {"x y \"z\""}},
      // xdg-open has no "--" and refuses dash arguments by itself.
      {"xdg-open, leading dash", url_launcher::kXdgOpenCommand, "--help", {"--help"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(url_launcher::urlArguments(c.command, c.url), c.expected);
  }
}

// Text up to the first colon is the volume and is dropped. "V:a:b:..:c" leaves a, b, .., c; the
// ".." removes b, giving "/a/c". Surplus ".." steps stop at the root, and empty or "." parts
// vanish.
TEST(ColonPath, DialogAnswersBecomeAbsolutePaths) {
  struct Case {
    std::string answer;
    std::string path;
  } cases[] = {
      {"alias Macintosh HD:Users:me:cat.png", "/Users/me/cat.png"},
      {"alias Macintosh HD:Users:me:My Pictures:a.png\n", "/Users/me/My Pictures/a.png"},
      {"  Volume::Users:.:me::x  ", "/Users/me/x"},
      {"V:a:b:..:c", "/a/c"},
      {"V:..:..:etc", "/etc"},
      {"V:a/b:c", "/a/b/c"},
      {"no colon at all", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(image_picker::colonPathToPosix(c.answer), c.path);
  }
  EXPECT_EQ(image_picker::colonPathsToPosix("alias HD:Users:me:a.png, alias HD:tmp:b c.txt\n"),
            (Strings{"/Users/me/a.png", "/tmp/b c.txt"}));
}

// Each letter becomes a two-case bracket while digits and dots stay as they are, so "7z" gives
// "*.7[zZ]". A leading dot is not doubled: ".tar.gz" and "tar.gz" would name the same pattern.
TEST(Zenity, ArgumentsKeepEachExtensionToItsLiteralText) {
  auto single =
      image_picker::zenityArguments("Select a file", "Files", {"pdf", ".tar.gz", "7z"}, false);
  ASSERT_TRUE(single) << single.error().text();
  EXPECT_EQ(*single,
            (Strings{"--file-selection", "--title=Select a file",
                     "--file-filter=Files | *.[pP][dD][fF] *.[tT][aA][rR].[gG][zZ] *.7[zZ]"}));

  // An empty extension list yields no filter argument at all.
  auto multiple = image_picker::zenityArguments("Select one or more files", "", {}, true);
  ASSERT_TRUE(multiple) << multiple.error().text();
  EXPECT_EQ(*multiple, (Strings{"--file-selection", "--title=Select one or more files",
                                "--multiple", "--separator=//"}));

  // Each of these would add a pattern, a filter part or pattern syntax of its own.
  for (std::string bad : {"pdf *", "pdf|*", "*", "p?f", "[a-z]", "a\\b", "a\nb", ""}) {
    SCOPED_TRACE(bad);
    // The valid "txt" comes first, so one bad entry is shown to refuse the whole list.
    auto refused = image_picker::zenityArguments("Select a file", "Files", {"txt", bad}, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "unsupported extension \"" + bad + "\"");
  }
}

// In "a.png///tmp/x" the first two slashes are the separator and the third begins the next path.
// One final newline is removed, but a newline or trailing space within a name survives. Empty
// output means no paths, not one empty path.
TEST(Zenity, AnswersBecomePaths) {
  struct Case {
    std::string output;
    Strings paths;
  } cases[] = {
      {"/home/me/a b.png\n", {"/home/me/a b.png"}},
      {"/home/me/a.png///tmp/x, y.txt\n", {"/home/me/a.png", "/tmp/x, y.txt"}},
      {"/home/me/line\nbreak///tmp/end \n", {"/home/me/line\nbreak", "/tmp/end "}},
      {"\n", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_EQ(image_picker::zenityPaths(c.output), c.paths);
  }
}

}  // namespace
}  // namespace ferrowind
