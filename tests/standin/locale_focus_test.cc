// The framework's two questions to the host: which supported locale fits the user
// (`resolve-locale`, asked on the application's thread as the engine does, recorded as
// `resolved_locale`), and a focus move out of the view (`focus-out`, on the platform thread).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "tests/standin/test_host.h"

namespace ferrowind::standin::testing {
namespace {

using nlohmann::json;

// The locale callback has no user data: what it saw goes here.
std::mutex seenMu;
// Entries of successive calls add up and nothing clears them, so a second test using PickSecond
// would also find the entries of the first.
std::vector<std::string> seen;  // guarded by seenMu: "language-country-script" per entry
// Atomic because the test reads it without taking seenMu. It holds the thread of the latest call.
std::atomic<std::thread::id> resolvedOn;

// Answers with the second entry, or with null for a shorter list, so one callback gives the test
// both a choice and a refusal. The pointer returned is one from the list itself.
const FlutterLocale* PickSecond(const FlutterLocale** supported, size_t count) {
  std::lock_guard<std::mutex> lock(seenMu);
  resolvedOn = std::this_thread::get_id();
  for (size_t i = 0; i < count; ++i) {
    const FlutterLocale* l = supported[i];
    // A missing part is a null pointer, which std::string must not be built from; "~" also keeps
    // it apart from an empty part.
    auto text = [](const char* s) { return s != nullptr ? std::string(s) : std::string("~"); };
    seen.push_back(text(l->language_code) + "-" + text(l->country_code) + "-" +
                   text(l->script_code));
  }
  return count >= 2 ? supported[1] : nullptr;
}

TEST(StandinLocaleResolution, TheHostPicksFromTheSupportedListAndTheAnswerIsRecorded) {
  // Covers both ways to write a locale, tag and object. The raw string holds no line break, so the
  // next literal starts with one to separate the two steps.
  TestHost host(
      R"(resolve-locale ["en", "fr-CA", {"language_code":"zh","script_code":"Hant","country_code":"TW"}])"
      "\nresolve-locale [\"de\"]\n");
  ASSERT_EQ(host.Run([](FlutterRendererConfig&, FlutterProjectArgs& args) {
              args.compute_platform_resolved_locale_callback = PickSecond;
            }),
            kSuccess);
  // The steps run on another thread, so their answers arrive some time after Run has returned.
  ASSERT_TRUE(host.Pump([&] { return host.EventsNamed("resolved_locale").size() == 2; }));
  const auto answers = host.EventsNamed("resolved_locale");
  // Counted from 0: the second of the three locales, "fr-CA", which is recorded split into
  // language and country.
  EXPECT_EQ(answers[0]["index"], 1);
  EXPECT_EQ(answers[0]["locale"], json::parse(R"({"language_code":"fr","country_code":"CA",
                                                  "script_code":null,"variant_code":null})"));
  EXPECT_EQ(answers[0]["supported"].size(), 3u);
  EXPECT_EQ(answers[1]["index"], nullptr);  // the host's answer: none
  EXPECT_EQ(answers[1]["locale"], nullptr);
  {
    std::lock_guard<std::mutex> lock(seenMu);
    EXPECT_EQ(seen, (std::vector<std::string>{"en-~-~", "fr-CA-~", "zh-TW-Hant", "de-~-~"}));
  }
  // The framework asks on its own thread, not the platform thread.
  EXPECT_NE(resolvedOn.load(), std::this_thread::get_id());
}

TEST(StandinLocaleResolution, WithoutACallbackTheEngineAnswersNone) {
  TestHost host("resolve-locale [\"en\"]\n");
  ASSERT_EQ(host.Run(), kSuccess);
  ASSERT_TRUE(host.Pump([&] { return !host.EventsNamed("resolved_locale").empty(); }));
  const auto answer = host.EventsNamed("resolved_locale")[0];
  // Tells this "none" from that of a host whose callback was asked and returned null.
  EXPECT_EQ(answer["callback"], false);
  EXPECT_EQ(answer["locale"], nullptr);
}

// The lists fail on a language of one letter, an object in place of the list, an entry without a
// language, and an empty part between two dashes. Run itself refuses them.
TEST(StandinLocaleResolution, ABadListIsABadScenario) {
  for (const char* list : {"[\"e\"]", "{\"language_code\":\"en\"}", "[{\"country_code\":\"US\"}]",
                           "[\"en--US\"]"}) {
    SCOPED_TRACE(list);
    TestHost host(std::string("resolve-locale ") + list + "\n");
    EXPECT_EQ(host.Run(), kInvalidArguments);
  }
}

// What OnFocusRequest saw. mu guards both other members, and `thread` is that of the latest
// request.
struct FocusRequests {
  std::mutex mu;
  std::vector<std::pair<int, int>> got;  // state, direction
  std::thread::id thread;
};
FocusRequests focusRequests;

// Copies the values out during the call and does not keep the request pointer.
void OnFocusRequest(const FlutterViewFocusChangeRequest* request, void*) {
  std::lock_guard<std::mutex> lock(focusRequests.mu);
  focusRequests.got.emplace_back(request->state, request->direction);
  focusRequests.thread = std::this_thread::get_id();
}

TEST(StandinFocusOut, TheFrameworkAsksTheHostOnThePlatformThread) {
  TestHost host("focus-out forward\nfocus-out backward\n");
  ASSERT_EQ(host.Run([](FlutterRendererConfig&, FlutterProjectArgs& args) {
              args.view_focus_change_request_callback = OnFocusRequest;
            }),
            kSuccess);
  // Takes the mutex itself, so it must not be called while the test holds it: std::mutex is not
  // recursive.
  auto count = [] {
    std::lock_guard<std::mutex> lock(focusRequests.mu);
    return focusRequests.got.size();
  };
  ASSERT_TRUE(host.Pump([&] { return count() == 2; }));
  // Held to the end of the test, so no pumping may follow: a further request would lock the same
  // mutex on this thread.
  std::lock_guard<std::mutex> lock(focusRequests.mu);
  EXPECT_EQ(focusRequests.got, (std::vector<std::pair<int, int>>{{kUnfocused, kForward},
                                                                 {kUnfocused, kBackward}}));
  // The thread that pumps the host is the platform thread here.
  EXPECT_EQ(focusRequests.thread, std::this_thread::get_id());
  const auto recorded = host.EventsNamed("view_focus_change_request");
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0]["direction"], kForward);
  EXPECT_EQ(recorded[0]["callback"], true);
}

}  // namespace
}  // namespace ferrowind::standin::testing
