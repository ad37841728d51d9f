// The pure parts of the served desktop plugins: reading the generated message layout, the
// file chooser's request, and the window state changes named as events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/hex/hex.h"
#include "plugins/file_selector/file_chooser_request.h"
#include "plugins/pigeon/pigeon_channel.h"
#include "plugins/window_manager/window_state_watch.h"

namespace ferrowind {
namespace {

using plugin::ChannelList;
using plugin::ChannelValue;

// Takes bare pairs of digits without spaces. The text must be valid hex, because the result is
// used without looking at its error.
std::vector<uint8_t> bytes(const std::string& hex) { return *internal::ParseHex(hex); }

std::string hexOf(const std::vector<uint8_t>& b) { return internal::HexOf(b); }

std::string repeatHex(const std::string& hex, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += hex;
  return out;
}

// The range includes both ends: type bytes 0x81, 0x82 and 0x83 are accepted, and 0x84 (132) is the
// first one refused.
constexpr pigeon::CustomTypes kChooserTypes{.firstType = 129, .lastType = 131};

TEST(PigeonMessages, Decoding) {
  struct Case {
    const char* name;
    std::string hex;
    pigeon::CustomTypes types;
    ChannelValue expected;  // null: refused with `error`
    std::string error;
  };
  // What remains once the custom type bytes are taken off. 0x81 wraps an int64 and 0x83 wraps a
  // list of six fields; the decoder gives back the wrapped values themselves, so no trace of the
  // type bytes is expected here.
  const ChannelList openFile{
      ChannelValue(int64_t{0}),
      ChannelValue(ChannelList{ChannelValue(ChannelList{}), {}, {}, {}, ChannelValue(false), {}})};
  // This decoder is stricter than the plain codec, which ignores trailing bytes: here "0c0000", an
  // empty list and one more byte, is refused. Custom type bytes count towards the nesting limit
  // like lists do, so one list and 511 of them reach exactly 512. The forged size claims 16 items
  // (fe 10 00) with none behind it.
  const Case cases[] = {
      // openFile() as the generated Dart code sends it.
      {"custom types", "0c02" "8104" "0000000000000000" "830c060c00000000" "0200", kChooserTypes,
       ChannelValue(openFile), ""},
      {"plain arguments", "0c0107026869", {}, ChannelValue(ChannelList{ChannelValue("hi")}), ""},
      {"custom type of another API", "0c01840400000000000000", kChooserTypes, {},
       "unknown custom type 132"},
      {"custom type where none is expected", "0c01810300000000", {}, {}, "unknown custom type 129"},
      {"not a list", "07026869", {}, {}, "request is string, not list"},
      {"bytes after the value", "0c0000", {}, {}, "message has bytes after its value"},
      {"forged size", "0cfe1000", {}, {}, "message ends early"},
      {"custom type byte alone", "0c0181", kChooserTypes, {}, "message ends early"},
      // Each type byte wraps the next: a long run must end in an error, not the stack's end.
      {"custom types nested past the limit", "0c01" + repeatHex("81", 20000) + "00",
       kChooserTypes, {}, "values nested deeper than 512"},
      {"custom types nested to the limit", "0c01" + repeatHex("81", 511) + "00", kChooserTypes,
       ChannelValue(ChannelList{ChannelValue()}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = pigeon::decodePigeonMessage(bytes(c.hex), c.types);
    // An empty error text marks a case that must decode; for the others the expected value is not
    // looked at.
    if (c.error.empty()) {
      ASSERT_TRUE(decoded) << decoded.error().text();
      EXPECT_EQ(ChannelValue(*decoded), c.expected);
    } else {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error().text(), c.error);
    }
  }
}

TEST(PigeonMessages, Replies) {
  // A success reply is a list of one item, the result. For a null result it is still a list,
  // "0c0100", so it can be told from a bare null.
  EXPECT_EQ(hexOf(pigeon::pigeonSuccess(ChannelValue(true))), "0c0101");
  EXPECT_EQ(hexOf(pigeon::pigeonSuccess(ChannelValue())), "0c0100");
  // An error reply is a list of three, and the length is what sets it apart from a success: the
  // code (nine bytes of text), the message (here empty, "0700") and a closing null.
  EXPECT_EQ(hexOf(pigeon::pigeonError("No Screen", "")), "0c0307094e6f2053637265656e070000");
  EXPECT_EQ(pigeon::pigeonChannelName("url_launcher_linux", "UrlLauncherApi", "launchUrl"),
            "dev.flutter.pigeon.url_launcher_linux.UrlLauncherApi.launchUrl");
}

TEST(FileChooserRequest, ReadsTheFieldsAndRefusesWrongKinds) {
  const ChannelValue images(ChannelList{ChannelValue("Images"),
                                        ChannelValue(ChannelList{ChannelValue("*.png")}),
                                        ChannelValue(ChannelList{ChannelValue("image/png")})});
  // The order is the wire order, and error texts count these fields from 0, so the folder is field
  // 1.
  auto options = [](ChannelValue groups, ChannelValue folder, ChannelValue name,
                    ChannelValue label, ChannelValue multiple, ChannelValue create) {
    return ChannelValue(ChannelList{groups, folder, name, label, multiple, create});
  };
  const ChannelList full{
      ChannelValue(int32_t{2}),  // a hand-written caller's int32 reads as well
      options(ChannelValue(ChannelList{images}), ChannelValue("/tmp"), ChannelValue("a.txt"),
              ChannelValue("Keep"), ChannelValue(true), ChannelValue(false))};
  auto read = file_selector::readChooserRequest(full);
  ASSERT_TRUE(read) << read.error().text();
  // The action arrives as a number, and 2 is read as save.
  EXPECT_EQ(read->action, file_selector::ChooserAction::save);
  ASSERT_EQ(read->groups.size(), 1u);
  EXPECT_EQ(read->groups[0].label, "Images");
  EXPECT_EQ(read->groups[0].extensions, std::vector<std::string>{"*.png"});
  EXPECT_EQ(read->groups[0].mimeTypes, std::vector<std::string>{"image/png"});
  EXPECT_EQ(read->currentFolderPath, "/tmp");
  EXPECT_EQ(read->currentName, "a.txt");
  EXPECT_EQ(read->acceptButtonLabel, "Keep");
  EXPECT_EQ(read->selectMultiple, true);
  EXPECT_EQ(read->createFolders, false);

  // A null stands for an option that was not given. It is accepted in the fields, so each request
  // below fails for the one thing its name says.
  const ChannelValue none;
  struct Refused {
    const char* name;
    ChannelList request;
    std::string error;
  };
  // The texts are compared in full because they tell the caller which argument to mend: the
  // argument list, the action, the length of the options, the kind of a field or the shape of a
  // group.
  const Refused refused[] = {
      {"one argument", {ChannelValue(int64_t{0})}, "showFileChooser takes [type, options]"},
      {"unknown action", {ChannelValue(int64_t{3}), options(none, none, none, none, none, none)},
       "the chooser type is not 0, 1 or 2"},
      {"short options", {ChannelValue(int64_t{0}), ChannelValue(ChannelList{none})},
       "the chooser options are not a list of 6"},
      {"folder of another kind",
       {ChannelValue(int64_t{0}), options(none, ChannelValue(int64_t{1}), none, none, none, none)},
       "options field 1 is int64, not string"},
      {"group of two fields",
       {ChannelValue(int64_t{0}),
        options(ChannelValue(ChannelList{ChannelValue(ChannelList{none, none})}), none, none, none,
                none, none)},
       "a type group is not a list of 3"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    auto result = file_selector::readChooserRequest(r.request);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), r.error);
  }
}

// Texts that are not UTF-8 would reach GLib's text variants: refused first, naming the field.
TEST(FileChooserRequest, TextsThatAreNotUtf8AreRefusedByField) {
  // 0xe9 opens a three-byte UTF-8 sequence, and here the text ends right after it, so the sequence
  // is incomplete.
  const std::string bad = "caf\xe9";
  // The pattern under test comes after a good "*.txt", which is why the errors speak of extension
  // 1. The MIME type is alone in its list and has index 0.
  auto group = [](std::string label, std::string pattern, std::string mime) {
    return file_selector::TypeGroup{std::move(label), {"*.txt", std::move(pattern)}, {std::move(mime)}};
  };
  struct Case {
    const char* name;
    file_selector::ChooserRequest request;
    std::string error;  // empty: accepted
  };
  // The folder is held to a looser rule than the texts: "/tmp/\xff" passes although it is not
  // UTF-8, since a path may hold other bytes, but a NUL in it is refused. Strings with a NUL are
  // built with an explicit length, because a plain literal would end at the NUL and the case would
  // test nothing.
  const Case cases[] = {
      {"all UTF-8",
       {.groups = {group("Texte é", "*.é", "text/plain")}, .currentFolderPath = "/tmp/\xff",
        .currentName = "n", .acceptButtonLabel = "Ok"},
       ""},
      {"group label", {.groups = {group("ok", "*.a", "a/b"), group(bad, "*.a", "a/b")}},
       "options field 0 (type group 1)'s label is not UTF-8"},
      {"pattern", {.groups = {group("ok", bad, "a/b")}},
       "options field 0 (type group 0)'s extension 1 is not UTF-8"},
      {"MIME type", {.groups = {group("ok", "*.a", bad)}},
       "options field 0 (type group 0)'s MIME type 0 is not UTF-8"},
      {"current name", {.currentName = bad}, "options field 2 (the current name) is not UTF-8"},
      {"accept label", {.acceptButtonLabel = "\xc3"},
       "options field 3 (the accept label) is not UTF-8"},
      // A NUL would cut the name or folder short as a command argument.
      {"name with a NUL", {.currentName = std::string("a\0b", 3)},
       "options field 2 (the current name) holds a NUL character"},
      {"folder with a NUL", {.currentFolderPath = std::string("/tmp\0/etc", 9)},
       "options field 1 (the current folder) holds a NUL character"},
      {"pattern with a NUL", {.groups = {group("ok", std::string("*.a\0", 4), "a/b")}},
       "options field 0 (type group 0)'s extension 1 holds a NUL character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = file_selector::checkChooserTexts(c.request);
    if (c.error.empty()) {
      EXPECT_TRUE(checked) << checked.error().text();
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().text(), c.error);
    }
  }
}

TEST(WindowStateEvents, OrderedPairs) {
  using window_manager::WindowStateFlags;
  struct Case {
    WindowStateFlags before, after;
    std::vector<std::string> events;
  };
  // Each flag has its own pair of events, and an unchanged flag gives none. Leaving the minimised
  // state is "restore", while leaving the maximised state is "unmaximize" alone. In the last case
  // minimized is not named in the first set and counts as false, so all three flags change.
  const Case cases[] = {
      {{}, {}, {}},
      {{}, {.maximized = true}, {"maximize"}},
      {{.maximized = true}, {}, {"unmaximize"}},
      {{}, {.minimized = true}, {"minimize"}},
      {{.minimized = true}, {}, {"restore"}},
      {{}, {.fullScreen = true}, {"enter-full-screen"}},
      {{.fullScreen = true}, {}, {"leave-full-screen"}},
      // One change of several states: maximise pair, minimise pair, full-screen pair.
      {{.maximized = true, .fullScreen = false},
       {.maximized = false, .minimized = true, .fullScreen = true},
       {"unmaximize", "minimize", "enter-full-screen"}},
  };
  // Comparing whole vectors checks the order of the events too, and that no extra ones appear.
  for (const Case& c : cases) EXPECT_EQ(window_manager::stateEvents(c.before, c.after), c.events);
}

}  // namespace
}  // namespace ferrowind
