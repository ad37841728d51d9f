// MethodChannel: one channel name with one method codec. It dispatches the application's
// method calls by method name to registered handlers, answers each with a success or an
// error envelope, and sends method calls to the application.
//
// Policy shared by every plugin: a call nobody handles is logged and answered with an empty
// reply; a call that does not decode is logged and answered with an empty reply too; a
// handler's error is logged and answered with an error envelope; a handler that throws is
// caught, logged with a stack trace, and answered with the error envelope ("error", the
// exception's text), and the channel goes on. Every call thus completes.
// Synchronous handlers run on the main thread inside the delivery of the call; asynchronous
// ones (and the catch-all handler) each run at once on a worker of a process-wide pool that
// starts another worker whenever none is free, so the main thread never waits for them and a
// blocked call never holds up the next. The pool is never freed and its workers are
// detached, so a blocked handler does not hold up process exit either.
//
// Ownership: the channel registers itself with the messenger on construction. Its state is
// shared with that registration and with running handlers, so destroying the channel object
// neither stops delivery nor invalidates a running call. The codec is not owned: it must
// outlive the messenger's registration (codecs are process-wide singletons). Channels are
// movable, not copyable; a moved-from channel may only be destroyed or assigned to.
//
// Thread safety: every operation may be called from any thread, also from inside a handler.
// The handler table is guarded by a reader/writer lock held for one lookup or change, never
// while a handler runs.
#pragma once

#include <memory>
#include <string>

#include "internal/errors/failure.h"
#include "plugin/binary_messenger.h"
#include "plugin/channel_value.h"
#include "plugin/method_codec.h"
#include "plugin/method_handler.h"

namespace ferrowind::plugin {

class MethodChannel {
 public:
  // Makes the channel with no handlers and registers it with `messenger` under `channelName`,
  // replacing an earlier registration of that name. `messenger` and `methodCodec` must outlive
  // the registration.
  MethodChannel(BinaryMessenger& messenger, std::string channelName, const MethodCodec& methodCodec);
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;
  MethodChannel(MethodChannel&&) noexcept = default;
  MethodChannel& operator=(MethodChannel&&) noexcept = default;
  ~MethodChannel();

  // Sends a method call to the application; no reply is awaited. Errors: "failed to encode
  // methodcall: ..." and "failed to send methodcall: ...".
  internal::Expected<void> InvokeMethod(const std::string& methodName, const ChannelValue& arguments) const;

  // Register an asynchronous (Handle, HandleFunc) or synchronous (HandleSync, HandleFuncSync)
  // handler for `methodName`, replacing any earlier registration of the name, its sync flag
  // included. A null handler or empty function removes the registration. Calls already
  // dispatched keep the handler they were dispatched to.
  void Handle(const std::string& methodName, std::shared_ptr<MethodHandler> handler);
  void HandleSync(const std::string& methodName, std::shared_ptr<MethodHandler> handler);
  void HandleFunc(const std::string& methodName, MethodHandlerFn fn);
  void HandleFuncSync(const std::string& methodName, MethodHandlerFn fn);

  // Sets the handler of methods without a registration, replacing the earlier one; null
  // clears it. It always runs asynchronously and receives the whole call as a MethodCallRef
  // value (method name and arguments).
  void CatchAllHandle(std::shared_ptr<MethodHandler> handler);
  void CatchAllHandleFunc(MethodHandlerFn fn);

  struct State;  // shared with the messenger's registration and with running calls

 private:
  void setRegistration(const std::string& methodName, std::shared_ptr<MethodHandler> handler, bool sync);

  std::shared_ptr<State> state;
};

MethodChannel NewMethodChannel(BinaryMessenger& messenger, std::string channelName,
                               const MethodCodec& methodCodec);

}  // namespace ferrowind::plugin
