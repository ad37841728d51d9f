/*
 * Plays a small application that shows a text field, a click counter and the latest pointer, key,
 * lifecycle and window news, and talks to the host over its channels. Main loads the font; the
 * first window metrics then attach the text field and ask the preferences for the stored clicks.
 * Later events change state_, and Frame posts a painter with a copy of that state and sends the
 * semantics nodes that changed. The painter and the semantics tree both take their places from
 * LayOut, so a change to the layout reaches both.
 */
#include "standin/demo_app.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "internal/utf8/utf8.h"
#include "plugin/json_method_codec.h"
#include "plugin/standard_method_codec.h"

namespace ferrowind::standin {
namespace {

using internal::Bytes;
using plugin::ChannelMap;
using plugin::ChannelValue;
using plugin::JsonDocument;

constexpr const char* kTitle = "Ferrowind demo";
constexpr const char* kPreferences = "plugins.flutter.io/shared_preferences";
// The preferences package keeps an application's keys under this prefix.
constexpr const char* kClicksKey = "flutter.clicks";
constexpr int kFirstTextClient = 1;

constexpr Rgb kBackgroundColour{0.11f, 0.13f, 0.17f};
constexpr Rgb kInk{0.92f, 0.93f, 0.95f};
constexpr Rgb kMuted{0.60f, 0.64f, 0.70f};
constexpr Rgb kField{0.18f, 0.21f, 0.27f};
constexpr Rgb kSelection{0.25f, 0.40f, 0.65f};
constexpr Rgb kCrossHair{0.45f, 0.47f, 0.50f};
constexpr std::array<Rgb, 4> kPalette{{
    {0.25f, 0.60f, 0.95f},
    {0.95f, 0.45f, 0.25f},
    {0.35f, 0.85f, 0.45f},
    {0.90f, 0.80f, 0.25f},
}};

Bytes JsonCall(const std::string& method, JsonDocument args) {
  // A JSON document always encodes.
  return plugin::JSONMethodCodec().EncodeMethodCall({method, std::move(args)}).value_or(Bytes());
}

// A value the codec cannot encode becomes an empty message rather than an error.
Bytes StandardCall(const std::string& method, ChannelValue args) {
  return plugin::StandardMethodCodec()
      .EncodeMethodCall({method, std::move(args)})
      .value_or(Bytes());
}

// Both composing ends are -1, which tells the host that no text is being composed.
JsonDocument EditingState(const std::string& text, int64_t base, int64_t extent) {
  return {{"text", text},
          {"selectionBase", base},
          {"selectionExtent", extent},
          {"selectionAffinity", "TextAffinity.downstream"},
          {"selectionIsDirectional", false},
          {"composingBase", -1},
          {"composingExtent", -1}};
}

// The bytes of the first `count` code points of UTF-8 `text`, counted as the font decodes
// them (a byte that begins no well-formed sequence is one).
std::string_view Prefix(std::string_view text, int64_t count) {
  // The step is at least one byte, so a malformed byte cannot stall the loop. For "aé", three
  // bytes long, a count of 2 moves `i` to 1 and then to 3; a count past the end gives the whole
  // text.
  size_t i = 0;
  for (int64_t n = 0; i < text.size() && n < count; ++n) {
    i += std::max<size_t>(1, internal::Utf8SequenceLength(text, i));
  }
  return text.substr(0, i);
}

std::string Number(double value) {
  char buf[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same value,
  // whatever the locale: 1.5 gives "1.5".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : "?";
}

void Stderr(const std::string& text) {
  std::string line = "standin: demo: " + text + "\n";
  // A single write, newline included, keeps the line whole when other threads print to stderr as
  // well.
  fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void DemoApp::Main(EngineLink& engine) {
  // Set before anything else, since Frame and the event handlers reach the engine through this
  // pointer.
  engine_ = &engine;
  const std::string path = engine.assets_path() + "/fonts/DejaVuSans.ttf";
  if (auto font = Font::Load(path)) {
    font_ = *font;
  } else {
    // A missing font is not fatal: `font_` stays empty, Paint stops after the strip and the
    // pointer marks, and LayOut estimates the sizes of texts.
    Stderr(font.error().text() + "; drawing without text");
  }
  // This frame comes before any metrics, so LayOut may see a pixel ratio of 0, which it raises to
  // 1.
  Frame();
}

void DemoApp::OnMetrics(const WindowMetrics& metrics) {
  state_.metrics = metrics;
  // The host sends window metrics once its channels are ready, so the application sets up
  // its side then, as a real one does once it is up.
  if (!started_) {
    started_ = true;
    Start();
  }
  Frame();
}

void DemoApp::Start() {
  // Shown beside the click count until OnStoredValues replaces it.
  state_.store_note = std::string("waiting for ") + kPreferences;
  engine_->Send("flutter/platform", JsonCall("SystemChrome.setApplicationSwitcherDescription",
                                             {{"label", kTitle}, {"primaryColor", 4282549748}}));
  AttachTextField();
  // The number is kept so that OnReply can tell this answer from the replies to other sends.
  get_all_seq_ = engine_->Send(kPreferences, StandardCall("getAll", ChannelValue()));
}

void DemoApp::AttachTextField() {
  // 0 means that no client was attached yet, so the numbers run 1, 2, 3. Each attachment gets a
  // new one, which lets OnTextInput drop calls still addressed to an earlier client.
  text_client_ = text_client_ == 0 ? kFirstTextClient : text_client_ + 1;
  SendTextInput(
      JsonCall("TextInput.setClient",
               JsonDocument::array({text_client_,
                                    {{"inputType", {{"name", "TextInputType.text"}}},
                                     {"inputAction", "TextInputAction.done"},
                                     {"textCapitalization", "TextCapitalization.none"}}})));
  // Has to follow setClient, because an editing state applies to the client that is set at that
  // moment.
  SendTextInput(JsonCall("TextInput.setEditingState",
                         EditingState(state_.text, state_.selection_base,
                                      state_.selection_extent)));
  attached_ = true;
}

// Sends a text input call both to the local framework and to the host. The framework must come
// first, as the send moves the bytes away.
void DemoApp::SendTextInput(Bytes call) {
  // The field's own framework follows what it is told, as the host does.
  framework_.OnApplicationSends("flutter/textinput", call);
  engine_->Send("flutter/textinput", std::move(call));
}

void DemoApp::OnLifecycle(const std::string& state) {
  state_.lifecycle = state;
  // Before Start there is no client to clear, and Start attaches the field whatever the state is.
  // The state is still recorded above, so the next frame shows it.
  if (!started_) return;
  // As a current framework: the text field keeps its focus only while the application is
  // resumed, and takes it back as a new client.
  const bool resumed = state == "AppLifecycleState.resumed";
  // Testing `attached_` as well makes repeated states harmless: two states other than resumed in a
  // row send one clearClient, and a second "resumed" does not create another client.
  if (!resumed && attached_) {
    SendTextInput(JsonCall("TextInput.clearClient", nullptr));
    attached_ = false;
  } else if (resumed && !attached_) {
    AttachTextField();
  }
}

// The returned bytes are the reply to the host. Key events return from their own branch with an
// answer; the other channels end in a redraw and an empty reply.
internal::Bytes DemoApp::OnMessage(const HostMessage& message) {
  if (message.channel == "flutter/textinput") {
    framework_.OnHostTextInput(message.bytes);
    OnTextInput(message.bytes);
    ShowField();
  } else if (message.channel == "flutter/keyevent") {
    OnKeyEvent(message.bytes);
    // Its text field edits on its own, as a current framework does, and leaves the rest to
    // the host.
    std::optional<Bytes> answer = framework_.OnKeyEvent(message.bytes, *engine_);
    ShowField();
    Frame();
    static constexpr std::string_view kNotHandled = R"({"handled":false})";
    return answer ? std::move(*answer) : Bytes(kNotHandled.begin(), kNotHandled.end());
  } else if (message.channel == "flutter/lifecycle") {
    OnLifecycle(std::string(message.bytes.begin(), message.bytes.end()));
  }
  Frame();
  return {};
}

void DemoApp::OnTextInput(const internal::Bytes& bytes) {
  auto call = plugin::JSONMethodCodec().DecodeMethodCall(bytes);
  if (!call) return;
  const auto* raw = call->Arguments.If<plugin::RawJson>();
  // Parsing with exceptions off turns missing or malformed arguments into a discarded value, which
  // then fails the array test below.
  const auto args =
      nlohmann::json::parse(raw != nullptr ? raw->text : std::string(), nullptr, false);
  // Both calls carry [client, ...]; calls for another client are not this field's.
  if (!args.is_array() || args.size() < 2 || args[0] != text_client_) return;
  if (call->Method == "TextInputClient.performAction" && args[1].is_string()) {
    state_.last_action = args[1];
  }
}

void DemoApp::ShowField() {
  // Offsets in the framework's value count UTF-16 units, while Prefix counts code points. In a
  // text of "a", an emoji outside the basic plane and "b", offset 3 becomes 2, because the emoji
  // takes two units.
  const EditingValue& value = framework_.value();
  state_.text = Utf8Of(value.text);
  // Drawn by code points.
  state_.selection_base = value.text.countChar32(0, value.base);
  state_.selection_extent = value.text.countChar32(0, value.extent);
}

void DemoApp::OnKeyEvent(const internal::Bytes& bytes) {
  // Input that does not parse yields a discarded value, which is no object, so the previous key
  // line stays. A key missing from the object shows as "?" or 0.
  const auto event = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (!event.is_object()) return;
  state_.last_key = event.value("type", "?") + "  keyCode " +
                    std::to_string(event.value("keyCode", 0)) + "  scanCode " +
                    std::to_string(event.value("scanCode", 0)) + "  modifiers " +
                    std::to_string(event.value("modifiers", 0));
}

// The framework is asked first whether the reply belongs to something it sent. What it does not
// claim is compared with the getAll number, and other replies, such as those to setInt, change
// nothing.
void DemoApp::OnReply(int seq, const internal::Bytes& reply) {
  if (framework_.OnReply(seq, reply, *engine_)) {
    ShowField();
    Frame();
  } else if (seq == get_all_seq_) {
    OnStoredValues(reply);
    Frame();
  }
}

void DemoApp::OnStoredValues(const internal::Bytes& reply) {
  // An empty reply is how a channel without a handler answers. Returning here leaves `stored_`
  // unset, so clicks are counted on screen but not sent to the preferences.
  if (reply.empty()) {
    state_.store_note = "not stored: nothing serves " + std::string(kPreferences);
    return;
  }
  auto values = plugin::StandardMethodCodec().DecodeEnvelope(reply);
  if (!values) {
    state_.store_note = "not stored: " + values.error().text();
    return;
  }
  int64_t stored = 0;
  // A reply that is no map, a missing key or a value that is no integer leaves `stored` at 0.
  if (const auto* map = values->If<ChannelMap>()) {
    auto it = map->find(ChannelValue(kClicksKey));
    if (it != map->end()) stored = it->second.AsInteger().value_or(0);
  }
  // Clicks made while the store had not answered yet count on top of the stored ones.
  const bool clicked = state_.clicks != 0;
  // Must come after `clicked` is taken, or a stored count alone would look like new clicks. With 3
  // clicks made while waiting and 10 stored, the total is 13 and is written back at once; without
  // new clicks nothing is written.
  state_.clicks += stored;
  state_.store_note = "kept in the preferences";
  // From here on Click and OnPointer write each new count. A write before this point would replace
  // the stored total with the clicks of this run alone.
  stored_ = true;
  if (clicked) StoreClicks();
}

void DemoApp::StoreClicks() {
  // The cast below tells whether the count fits: 2147483648 narrows to a negative number, differs
  // from `n` and so goes out as 64 bits.
  const int64_t n = state_.clicks;
  // As the preferences package sends ints: 32 bits when the value fits.
  ChannelValue value =
      n == static_cast<int32_t>(n) ? ChannelValue(static_cast<int32_t>(n)) : ChannelValue(n);
  ChannelMap args{{ChannelValue("key"), ChannelValue(kClicksKey)}, {ChannelValue("value"), value}};
  engine_->Send(kPreferences, StandardCall("setInt", std::move(args)));
}

// Counts a tap from the semantics tree the way OnPointer counts a button press, including the
// write to the preferences.
void DemoApp::Click() {
  ++state_.clicks;
  if (stored_) StoreClicks();
  Frame();
}

void DemoApp::OnPointer(const PointerSample& p) {
  state_.inside = p.phase != kRemove;
  // `pressed` still holds the previous sample's state here, so a further down event while a button
  // is held does not count as another click.
  if (p.phase == kDown && !state_.pressed) {
    ++state_.clicks;
    if (stored_) StoreClicks();
  }
  // An up event ends the press even if its sample still reports buttons.
  state_.pressed = p.buttons != 0 && p.phase != kUp;
  state_.x = p.x;
  state_.y = p.y;
  Frame();
}

void DemoApp::Frame() {
  engine_->PostFrame(
      [state = state_, font = font_](GlCanvas& canvas, uint32_t fbo, int width, int height) {
        Paint(canvas, fbo, width, height, state, font.get());
      });
  SendTree();
}

// Places the lines from top to bottom for a given width. It works from its arguments alone, which
// lets Paint call it on the render thread and Tree on the application thread.
DemoApp::Layout DemoApp::LayOut(int width, const State& s, const Font* font) {
  Layout out;
  // Sizes scale with the pixel ratio but never shrink below 1: at ratio 2, px(40) is 80; at 0.5 it
  // stays 40.
  const float k = static_cast<float>(std::max(1.0, s.metrics.pixel_ratio));
  auto px = [k](float v) { return static_cast<int>(v * k); };
  // Without the font nothing is drawn, but the tree still has its places.
  auto height = [&](float size) {
    return font != nullptr ? font->LineHeight(size * k) : static_cast<int>(size * k * 1.2f);
  };
  auto measure = [&](const std::string& text, float size) {
    // Estimates half the text size per byte: at scale 1, five bytes at size 16 are taken to be 40
    // pixels wide.
    return font != nullptr ? font->Measure(text, size * k) : static_cast<int>(text.size()) * px(size / 2);
  };
  const int left = px(40);
  int y = px(36);
  // Adds a line at the current height and moves `y` below it, so the order of the calls is the
  // order on screen.
  auto line = [&](int id, std::string text, float size, Rgb ink) {
    const int h = height(size);
    // Braces evaluate from left to right, so the text is measured before the last element moves it
    // away.
    out.lines.push_back({id, left, y, measure(text, size), h, size * k, ink, std::move(text)});
    y += h + px(12);
  };
  line(kTitleNode, kTitle, 34, kInk);
  line(kIntroNode,
       "The stand-in engine's built-in application, talking to the host over its channels.", 16,
       kMuted);
  y += px(16);
  // The caption's place is the field's node: the framework merges the two.
  line(kFieldNode, "Text field (type here):", 16, kMuted);
  out.field_size = 22 * k;
  // Keeps the left margin on both sides, with a floor of 480: at scale 1 a width of 800 gives 720,
  // and a width of 500 gives 480.
  out.field = {left, y, std::max(px(480), width - 2 * left), height(22) + px(16)};
  y += out.field.height + px(12);
  // Takes up space only once there is an action; the lines below then move down.
  if (!s.last_action.empty()) line(kActionNode, "Action: " + s.last_action, 16, kMuted);
  y += px(12);
  line(kClicksNode,
       "Clicks: " + std::to_string(s.clicks) + "   (click anywhere; " + s.store_note + ")", 22,
       kInk);
  line(kPointerNode,
       "Pointer: " + (s.inside ? Number(s.x) + ", " + Number(s.y) +
                                     (s.pressed ? "  (button down)" : "")
                               : std::string("outside the window")),
       18, kInk);
  line(kKeyNode, "Last key event: " + (s.last_key.empty() ? std::string("none yet") : s.last_key),
       18, kInk);
  line(kLifecycleNode,
       "Lifecycle: " + (s.lifecycle.empty() ? std::string("no change yet") : s.lifecycle), 18,
       kInk);
  line(kWindowNode,
       "Window: " + std::to_string(s.metrics.width) + " x " + std::to_string(s.metrics.height) +
           " pixels, pixel ratio " + Number(s.metrics.pixel_ratio),
       18, kInk);
  return out;
}

void DemoApp::Paint(GlCanvas& canvas, uint32_t fbo, int width, int height, const State& s,
                    const Font* font) {
  canvas.Begin(fbo, width, height, kBackgroundColour);
  const int64_t clicks = s.clicks;
  const Rgb colour = kPalette[static_cast<size_t>(clicks % 4)];
  const float k = static_cast<float>(std::max(1.0, s.metrics.pixel_ratio));
  auto px = [k](float v) { return static_cast<int>(v * k); };

  // A strip along the top grows with the clicks, so a click shows even without text.
  canvas.FillRect(0, 0, std::min(width, 16 + 24 * static_cast<int>(clicks % 40)), px(6), colour);
  if (s.inside && s.x >= 0 && s.y >= 0) {
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    const int half = px(s.pressed ? 14 : 10);
    canvas.FillRect(0, y, width, 1, kCrossHair);
    canvas.FillRect(x, 0, 1, height, kCrossHair);
    canvas.FillRect(x - half, y - half, 2 * half, 2 * half, colour);
  }
  // Nothing below can be drawn without the font, but a canvas that was begun must still be ended.
  if (font == nullptr) return canvas.End();

  const Layout layout = LayOut(width, s, font);
  for (const Line& line : layout.lines) {
    canvas.DrawImage(line.x, line.y, font->Render(line.text, line.size, line.ink, kBackgroundColour));
  }

  // The text field: text before, inside and after the selection, then the caret.
  const Box& field = layout.field;
  const float size = layout.field_size;
  canvas.FillRect(field.x, field.y, field.width, field.height, kField);
  // A selection made backwards has its extent before its base, so the two are put in order here.
  // For "hello" with base 4 and extent 1 the runs are "h", "ell" and "o".
  const int64_t from = std::min(s.selection_base, s.selection_extent);
  const int64_t to = std::max(s.selection_base, s.selection_extent);
  const std::string_view before = Prefix(s.text, from);
  const std::string_view selected = Prefix(s.text, to).substr(before.size());
  const std::string_view after = std::string_view(s.text).substr(before.size() + selected.size());
  int x = field.x + px(10);
  const int text_y = field.y + px(8);
  for (auto [run, paper] :
       {std::pair{before, kField}, std::pair{selected, kSelection}, std::pair{after, kField}}) {
    if (run.empty()) continue;
    // Each run is rendered on its own background colour, and its image's width places the next
    // run.
    Image image = font->Render(run, size, kInk, paper);
    canvas.DrawImage(x, text_y, image);
    x += image.width;
  }
  // The caret stands at the extent, the end of the selection that moves, which may be its left
  // end.
  const int caret_x = field.x + px(10) + font->Measure(Prefix(s.text, s.selection_extent), size);
  canvas.FillRect(caret_x, text_y, std::max(1, px(2)), font->LineHeight(size), kInk);
  canvas.End();
}

// ---------------------------------------------------------------------------------------
// Semantics

SemanticsUpdate DemoApp::Tree() const {
  const int width = static_cast<int>(state_.metrics.width);
  const Layout layout = LayOut(width, state_, font_.get());
  // Each node sits at its place through its transform, with a rect at its own origin, as
  // the framework describes widgets.
  auto placed = [](int32_t id, const Box& box) {
    SemanticsNodeSpec n;
    n.id = id;
    n.rect = {0, 0, static_cast<double>(box.width), static_cast<double>(box.height)};
    // A 3 x 3 matrix, row by row: the third and sixth entries move the node to the box's place.
    n.transform = {1, 0, static_cast<double>(box.x), 0, 1, static_cast<double>(box.y), 0, 0, 1};
    return n;
  };
  SemanticsNodeSpec root;
  root.id = 0;
  root.rect = {0, 0, static_cast<double>(state_.metrics.width),
               static_cast<double>(state_.metrics.height)};
  SemanticsUpdate nodes;
  // Children are added in layout order, so the tree lists them from top to bottom.
  for (const Line& line : layout.lines) {
    if (line.id == kFieldNode) {
      // The framework merges a field's caption into the field.
      SemanticsNodeSpec field = placed(kFieldNode, layout.field);
      field.label = "Text field";
      field.value = state_.text;
      // Focused while it is the text client: as a current framework, from "resumed" on.
      field.flags = kFlutterSemanticsFlagIsTextField | kFlutterSemanticsFlagIsFocusable |
                    kFlutterSemanticsFlagHasEnabledState | kFlutterSemanticsFlagIsEnabled;
      if (attached_) field.flags |= kFlutterSemanticsFlagIsFocused;
      field.actions = kFlutterSemanticsActionTap | kFlutterSemanticsActionSetSelection |
                      kFlutterSemanticsActionDidGainAccessibilityFocus;
      field.text_selection_base = static_cast<int32_t>(state_.selection_base);
      field.text_selection_extent = static_cast<int32_t>(state_.selection_extent);
      root.children.push_back(field.id);
      nodes.push_back(std::move(field));
      continue;
    }
    SemanticsNodeSpec n = placed(line.id, {line.x, line.y, line.width, line.height});
    n.label = line.text;
    if (line.id == kTitleNode) n.flags = kFlutterSemanticsFlagIsHeader;
    if (line.id == kClicksNode) {
      // Leaves out the hint and the store note that the drawn line carries.
      n.label = "Clicks: " + std::to_string(state_.clicks);
      n.flags = kFlutterSemanticsFlagIsButton | kFlutterSemanticsFlagHasEnabledState |
                kFlutterSemanticsFlagIsEnabled | kFlutterSemanticsFlagIsFocusable;
      n.actions = kFlutterSemanticsActionTap | kFlutterSemanticsActionFocus;
    }
    root.children.push_back(n.id);
    nodes.push_back(std::move(n));
  }
  // The root goes in front, but only now that its list of children is complete.
  nodes.insert(nodes.begin(), std::move(root));
  return nodes;
}

void DemoApp::SendTree() {
  if (!semantics_) return;
  // Only the nodes that changed since the last update go out, as the engine sends them.
  SemanticsUpdate changed;
  for (SemanticsNodeSpec& node : Tree()) {
    auto it = sent_.find(node.id);
    if (it != sent_.end() && it->second == node) continue;
    // Copied before the move below, as the next comparison needs the node as it was sent. When the
    // action line first appears, the root goes out again too, since its children changed.
    sent_[node.id] = node;
    changed.push_back(std::move(node));
  }
  if (!changed.empty()) engine_->PostSemantics(std::move(changed));
}

void DemoApp::OnSemanticsEnabled(bool enabled) {
  semantics_ = enabled;
  // The engine forgets the tree while semantics are off; the next one is whole.
  sent_.clear();
  // Sends the whole tree after switching on, because the cleared map matches no node; after
  // switching off it returns at once.
  SendTree();
}

void DemoApp::OnSemanticsAction(int32_t id, uint32_t action, const internal::Bytes&) {
  if (id == kClicksNode && action == kFlutterSemanticsActionTap) Click();
}

}  // namespace ferrowind::standin
