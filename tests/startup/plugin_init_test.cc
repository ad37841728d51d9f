// Plugin initialisation: order of the three initialisations, and the first failure stopping
// the rest with its wrapped error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/binary_messenger.h"
#include "src/startup/post_start.h"
#include "src/services/texture_registry.h"

namespace ferrowind {
namespace {

// Accepts whatever it is given and keeps nothing. The plugins in these tests ignore their
// messenger, so it exists just to fill the parameter.
struct NullMessenger : plugin::BinaryMessenger {
  internal::Expected<void> Send(const std::string&, const internal::Bytes&) override { return {}; }
  internal::Expected<internal::Bytes> SendWithReply(const std::string&,
                                                    const internal::Bytes&) override {
    return internal::Bytes{};
  }
  // Reports success without ever calling the callback, so code that waits for a reply would get
  // none from this messenger.
  internal::Expected<void> SendWithReplyCallback(const std::string&, const internal::Bytes&,
                                                 std::function<void(internal::Bytes)>) override {
    return {};
  }
  void SetChannelHandler(const std::string&, plugin::ChannelHandlerFunc) override {}
};

// Records every initialisation in `log`; fails the one named in `failing`.
struct Recorder {
  std::vector<std::string> log;
  std::string failing;
  // Logs before deciding whether to fail, so a failing step is the last entry of the expected log.
  // An empty `failing` matches no step, because the plugins pass a name followed by a suffix.
  internal::Expected<void> step(const std::string& what) {
    log.push_back(what);
    if (what == failing) return internal::Fail("boom in " + what);
    return {};
  }
};

// Offers the basic initialisation alone. It holds the recorder by reference, so that several
// plugins write into one shared log; the recorder must outlive them.
class BasicPlugin : public Plugin {
 public:
  BasicPlugin(std::string n, Recorder& r) : name(std::move(n)), rec(r) {}
  std::string TypeName() const override { return name; }
  internal::Expected<void> InitPlugin(plugin::BinaryMessenger&) override {
    return rec.step(name + " plugin");
  }

 protected:
  std::string name;
  Recorder& rec;
};

// Adds the window step to the basic one and remembers the pointer it was given.
class WindowPlugin : public BasicPlugin, public PluginGLFW {
 public:
  using BasicPlugin::BasicPlugin;
  internal::Expected<void> InitPluginGLFW(GLFWwindow* w) override {
    seenWindow = w;
    return rec.step(name + " glfw");
  }
  GLFWwindow* seenWindow = nullptr;
};

// Takes part in all three initialisations.
class FullPlugin : public WindowPlugin, public PluginTexture {
 public:
  using WindowPlugin::WindowPlugin;
  internal::Expected<void> InitPluginTexture(TextureRegistry* r) override {
    seenRegistry = r;
    return rec.step(name + " texture");
  }
  TextureRegistry* seenRegistry = nullptr;
};

// The steps are grouped by plugin, not by kind: `*b.B glfw` comes before `*c.C plugin`. A failure
// ends the whole run, so when `*b.B plugin` fails, neither the window step of the same plugin nor
// anything of `*c.C` and `*d.D` is logged. The error names the kind of step and the plugin,
// followed by the original text.
TEST(InitPlugins, OrderAndFirstFailure) {
  struct Case {
    std::string failing;
    std::vector<std::string> log;
    std::string error;  // empty: success
  };
  const std::vector<Case> cases = {
      {"",
       {"*a.A plugin", "*b.B plugin", "*b.B glfw", "*c.C plugin", "*c.C glfw", "*c.C texture",
        "*d.D plugin"},
       ""},
      {"*b.B plugin",
       {"*a.A plugin", "*b.B plugin"},
       "failed to initialize plugin *b.B: boom in *b.B plugin"},
      {"*b.B glfw",
       {"*a.A plugin", "*b.B plugin", "*b.B glfw"},
       "failed to initialize glfw plugin *b.B: boom in *b.B glfw"},
      {"*c.C texture",
       {"*a.A plugin", "*b.B plugin", "*b.B glfw", "*c.C plugin", "*c.C glfw", "*c.C texture"},
       "failed to initialize texture plugin *c.C: boom in *c.C texture"},
  };
  for (const auto& tc : cases) {
    // A new recorder for each case, with an empty log, declared before the plugins that refer to
    // it.
    Recorder rec{{}, tc.failing};
    BasicPlugin a("*a.A", rec);
    WindowPlugin b("*b.B", rec);
    FullPlugin c("*c.C", rec);
    BasicPlugin d("*d.D", rec);
    NullMessenger m;
    // Made-up addresses that are compared and never dereferenced. They show that the plugins
    // receive the very pointers given to `initPlugins`.
    auto* window = reinterpret_cast<GLFWwindow*>(0x1234);
    auto* registry = reinterpret_cast<TextureRegistry*>(0x5678);
    auto r = initPlugins({&a, &b, &c, &d}, m, window, registry);
    EXPECT_EQ(rec.log, tc.log) << "failing " << tc.failing;
    if (tc.error.empty()) {
      // The streamed text is evaluated only if the expectation fails, so `error()` is not called
      // on a successful result.
      EXPECT_TRUE(r.has_value()) << r.error().text();
      EXPECT_EQ(b.seenWindow, window);
      EXPECT_EQ(c.seenRegistry, registry);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().text(), tc.error);
    }
  }
}

}  // namespace
}  // namespace ferrowind
