// DemoApp: the small application that the stand-in runs without a scenario. It uses the
// host's channels the way a Flutter application does, so running the bundle shows the host
// at work, and it is the example to read for how an application talks to those channels:
//
//   "flutter/platform"   names the window ("SystemChrome.setApplicationSwitcherDescription")
//   "flutter/textinput"  attaches a text field ("TextInput.setClient",
//                        "TextInput.setEditingState") and draws the text and caret that
//                        "TextInputClient.updateEditingState" reports back, and the last
//                        action of "TextInputClient.performAction"
//   "plugins.flutter.io/shared_preferences"
//                        keeps a click counter ("getAll" at start, "setInt" per click) under
//                        the key "flutter.clicks", so the count survives a restart
//   "flutter/keyevent"   shows the last raw key event
//   "flutter/lifecycle"  shows the last lifecycle state; like a current framework it lets
//                        go of the text field ("TextInput.clearClient") in every state but
//                        resumed and attaches it again as a new client when resumed
// While the host has semantics enabled it describes what it shows as a semantics tree (a
// root; the title as a header; the text field with its text and selection; the click
// counter as a button whose tap action counts a click like a mouse click; a label for each
// other line) and sends the nodes that changed after each frame. It shows the pointer, the window size and the pixel ratio it received. Text is set in
// DejaVu Sans, which the bundle carries in flutter_assets/fonts.
//
// Thread safety: an Application; every member runs on the engine's application thread. Each
// frame paints a copy of the state taken when the frame was asked for.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/application.h"
#include "standin/font.h"

namespace ferrowind::standin {

class DemoApp : public Application {
 public:
  void Main(EngineLink& engine) override;
  internal::Bytes OnMessage(const HostMessage& message) override;
  void OnReply(int seq, const internal::Bytes& reply) override;
  void OnMetrics(const WindowMetrics& metrics) override;
  void OnPointer(const PointerSample& pointer) override;
  void OnSemanticsEnabled(bool enabled) override;
  void OnSemanticsAction(int32_t id, uint32_t action, const internal::Bytes& data) override;

  // Semantics node ids.
  static constexpr int32_t kTitleNode = 1, kIntroNode = 2, kFieldNode = 3,
                           kClicksNode = 4, kActionNode = 5, kPointerNode = 6, kKeyNode = 7,
                           kLifecycleNode = 8, kWindowNode = 9;

 private:
  // Everything a frame shows.
  struct State {
    WindowMetrics metrics;
    double x = -1, y = -1;  // pointer, physical pixels
    bool inside = false;
    bool pressed = false;
    int64_t clicks = 0;
    std::string store_note;  // whether the count is kept, and why not
    std::string text;               // the text field, UTF-8
    int64_t selection_base = 0, selection_extent = 0;  // code points
    std::string last_action;
    std::string last_key;
    std::string lifecycle;
  };

  // Where each line and the text field go, in physical pixels: shared by the painting and
  // the semantics tree, so that the tree's places are where things are drawn.
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct Line {
    int32_t id;  // its semantics node
    int x, y, width, height;
    float size;  // pixel height of the text
    Rgb ink;
    std::string text;
  };
  struct Layout {
    std::vector<Line> lines;
    Box field;
    float field_size = 0;
  };
  static Layout LayOut(int width, const State& state, const Font* font);
  SemanticsUpdate Tree() const;
  void SendTree();
  void Click();

  void Start();
  // Attaches the text field as a new client, with its text and selection.
  void AttachTextField();
  void OnLifecycle(const std::string& state);
  void OnTextInput(const internal::Bytes& bytes);
  void OnKeyEvent(const internal::Bytes& bytes);
  void OnStoredValues(const internal::Bytes& reply);
  void StoreClicks();
  void Frame();
  static void Paint(GlCanvas& canvas, uint32_t fbo, int width, int height, const State& state,
                    const Font* font);

  EngineLink* engine_ = nullptr;
  std::shared_ptr<const Font> font_;  // null when the font could not be read: no text
  bool started_ = false;              // the channels have been set up
  int text_client_ = 0;               // the text field's client id; 0 before the first
  bool attached_ = false;             // the text field is the host's client
  int get_all_seq_ = 0;               // the send whose reply holds the stored values
  bool stored_ = false;               // the stored count has arrived; clicks are stored
  State state_;
  bool semantics_ = false;                        // the host has semantics enabled
  std::map<int32_t, SemanticsNodeSpec> sent_;     // the tree as last sent, by id
};

}  // namespace ferrowind::standin
