// ibusInputMethod: the desktop's IBus daemon, through libibus: one input context for the main
// window, with preedit, focus and surrounding-text capabilities. libibus finds the daemon's
// bus (IBUS_ADDRESS, or the address file the daemon writes for this display), creates the
// context and decodes IBus texts.
//
// Key events are answered synchronously, bounded by `keyAnswerBound`: a key the daemon does
// not answer in time is handled by the host as not consumed. The context's signals (commit,
// preedit, delete surrounding text, forward key) are dispatched on GLib's default main
// context, on the main thread, and go to the listener.
//
// Thread safety: main thread only (the thread that connected), like every operation of
// inputMethod; GLib's default main context must be iterated on that thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "src/textinput/input_method.h"

typedef struct _IBusBus IBusBus;
typedef struct _IBusInputContext IBusInputContext;

namespace ferrowind {

class ibusInputMethod final : public inputMethod {
 public:
  static constexpr std::chrono::milliseconds keyAnswerBound{500};

  // Connects when an IBus daemon runs for this display; null when there is none, with the
  // reason in `whyNot`. `listener` must outlive the returned object. Main thread.
  static std::unique_ptr<ibusInputMethod> Connect(inputMethodListener& listener,
                                                  std::string& whyNot);
  // Disconnects the signals and destroys the input context. Main thread.
  ~ibusInputMethod() override;
  ibusInputMethod(const ibusInputMethod&) = delete;
  ibusInputMethod& operator=(const ibusInputMethod&) = delete;

  void FocusIn() override;
  void FocusOut() override;
  void Reset() override;
  bool ProcessKey(const xKeyEvent& key) override;
  void SetSurroundingText(std::u32string_view text, size_t cursor, size_t anchor) override;
  void SetCursorLocation(const screenRect& where) override;

 private:
  ibusInputMethod(IBusBus* bus, IBusInputContext* context, inputMethodListener& listener);
  void connectSignals();

  IBusBus* const bus;
  IBusInputContext* const context;
  inputMethodListener& listener;
  // The last location sent: the daemon is told only of changes.
  screenRect cursorLocation{-1, -1, -1, -1};
  bool keyTimeoutLogged = false;
};

}  // namespace ferrowind
