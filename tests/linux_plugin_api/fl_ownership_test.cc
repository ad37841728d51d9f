// Who releases what a getter returns: the caller exactly when the function's result is a new
// reference ("full"), never when it is lent ("none"). Each row uses its getter as a plugin
// written against that rule does, then drops everything the plugin owns; a tracked object
// inside the result must be gone then. A getter that hands out a new reference where a lent
// one is due leaves the object alive (and the address sanitizer's leak check fails the run);
// one that lends where a new reference is due is released twice, which that build reports.
// The getters of the objects only a running host makes (registrar, registry, view, engine)
// are counted by a test plugin instead (view_dialog's "ownership", tests/e2e).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/linux_plugin_api/fl_test_util.h"
#include "tests/linux_plugin_api/generated_codec.h"
#include "tests/linux_plugin_api/recording_messenger.h"

#ifndef __FLUTTER_LINUX_INSIDE__
#define __FLUTTER_LINUX_INSIDE__
#endif
#include <flutter_linux/fl_dart_project.h>

namespace ferrowind::linux_plugin_api {
namespace {

using testing::List;

// An object whose end is seen: `alive` turns false when its last reference goes.
class Tracked {
 public:
  // GObject writes NULL into object_ when the object goes, and that is how alive() learns of it.
  // The weak pointer does not count as a reference. The one made here is still unclaimed until
  // TakeAsValue passes it on, so that method may be called once per instance.
  Tracked() : object_(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr))) {
    g_object_add_weak_pointer(object_, reinterpret_cast<gpointer*>(&object_));
  }
  // If the object outlives this watcher, the weak pointer has to be withdrawn, or GObject would
  // later write into memory that is gone. The object itself is not released here.
  ~Tracked() {
    if (object_ != nullptr) g_object_remove_weak_pointer(object_, reinterpret_cast<gpointer*>(&object_));
  }
  // GObject knows the address of this instance's object_, so a copy would hold a pointer that is
  // not reset when the object ends.
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  // A custom value adopting the one reference: the object lives as long as the value.
  FlValue* TakeAsValue() { return fl_value_new_custom_object_take(1, object_); }
  bool alive() const { return object_ != nullptr; }

 private:
  // Reset to NULL from outside this class, by the weak pointer registered in the constructor.
  GObject* object_;
};

// A point as the generated codec sends it, tracked, in the bytes of `codec`'s success answer
// or method call (through the codec's class slots, as a channel uses it).
GBytes* EncodeWithPoint(FlMethodCodec* codec, bool as_call) {
  // Both values are released on return, so the caller is left with the encoded bytes alone.
  // Decoding them later makes a new point, which is the one the rows watch.
  g_autoptr(FlValue) tags = fl_value_new_null();
  g_autoptr(FlValue) point = test_point_value_new(7, "p", tags);
  auto* klass = FL_METHOD_CODEC_GET_CLASS(codec);
  return as_call ? klass->encode_method_call(codec, "m", point, nullptr)
                 : klass->encode_success_envelope(codec, point, nullptr);
}

// Keeps a weak pointer to the TestPoint inside `value`.
void WatchPoint(FlValue* value, GObject** watched) {
  // A failed ASSERT leaves just this helper, not the calling row, and *watched stays as it was.
  // The recorded failure is then what keeps an unset pointer from passing as a released object.
  ASSERT_NE(value, nullptr);
  ASSERT_EQ(fl_value_get_type(value), FL_VALUE_TYPE_CUSTOM);
  *watched = fl_value_get_custom_value_object(value);
  // The address registered is the caller's own variable, so that variable must stay in place for
  // as long as the object lives.
  g_object_add_weak_pointer(*watched, reinterpret_cast<gpointer*>(watched));
}

// The flag is taken by reference because a callback changes it during the loop. FALSE means not to
// block, so the loop also ends when nothing is ready; a caller must check the flag afterwards.
void Iterate(const bool& done) {
  while (!done && g_main_context_iteration(nullptr, FALSE)) {
  }
}

// The two texts serve only as labels in the trace. The rule itself is in the function, which must
// release exactly what the annotation gives the plugin.
struct Row {
  const char* getter;
  const char* transfer;  // "full" or "none", as the API's headers annotate it
  // Uses the getter as a plugin does, releases what the plugin owns and says whether the
  // tracked object inside the result still lives.
  std::function<bool()> leaves_alive;
};

std::vector<Row> Rows() {
  return {
      {"fl_method_response_get_result", "none",
       [] {
         // The return value is computed before local variables are cleaned up. Whatever could
         // still hold the tracked object must therefore be released by hand before the last line
         // of the row, as is done here and in the rows below.
         Tracked tracked;
         g_autoptr(FlValue) result = List({tracked.TakeAsValue()});
         FlMethodResponse* response = FL_METHOD_RESPONSE(fl_method_success_response_new(result));
         // Leaves the response as the sole owner of the list, so that releasing the response
         // should end the tracked object too.
         g_clear_pointer(&result, fl_value_unref);
         // Used but not released, as a lent result demands. If the getter had added a reference,
         // the list would outlive the response and alive() would return true.
         FlValue* lent = fl_method_response_get_result(response, nullptr);
         EXPECT_EQ(fl_value_get_length(lent), 1u);
         g_object_unref(response);
         return tracked.alive();
       }},
      {"fl_method_success_response_get_result", "none",
       [] {
         Tracked tracked;
         g_autoptr(FlValue) result = tracked.TakeAsValue();
         FlMethodSuccessResponse* response = fl_method_success_response_new(result);
         // Without this the row's own reference would keep the object alive and the row would fail
         // for the wrong reason.
         g_clear_pointer(&result, fl_value_unref);
         EXPECT_NE(fl_method_success_response_get_result(response), nullptr);
         g_object_unref(response);
         return tracked.alive();
       }},
      {"fl_method_error_response_get_details", "none",
       [] {
         Tracked tracked;
         g_autoptr(FlValue) details = tracked.TakeAsValue();
         FlMethodErrorResponse* response = fl_method_error_response_new("c", nullptr, details);
         // The details now hang on the response alone, as the result did above.
         g_clear_pointer(&details, fl_value_unref);
         EXPECT_NE(fl_method_error_response_get_details(response), nullptr);
         g_object_unref(response);
         return tracked.alive();
       }},
      {"fl_value_get_list_value", "none",
       [] {
         Tracked tracked;
         FlValue* list = List({tracked.TakeAsValue()});
         EXPECT_NE(fl_value_get_list_value(list, 0), nullptr);
         // The list owns its elements, so this one release should end the element that the getter
         // lent out.
         fl_value_unref(list);
         return tracked.alive();
       }},
      {"fl_value_get_map_key", "none",
       [] {
         Tracked tracked;
         FlValue* map = fl_value_new_map();
         // The tracked value is the key here and the mapped value is null, since it is the key
         // getter that is being tested.
         fl_value_set_take(map, tracked.TakeAsValue(), fl_value_new_null());
         EXPECT_NE(fl_value_get_map_key(map, 0), nullptr);
         fl_value_unref(map);
         return tracked.alive();
       }},
      {"fl_value_get_map_value", "none",
       [] {
         Tracked tracked;
         FlValue* map = fl_value_new_map();
         // Now the tracked value sits on the value side, under a plain text key.
         fl_value_set_string_take(map, "k", tracked.TakeAsValue());
         EXPECT_NE(fl_value_get_map_value(map, 0), nullptr);
         fl_value_unref(map);
         return tracked.alive();
       }},
      {"fl_value_lookup", "none",
       [] {
         Tracked tracked;
         FlValue* map = fl_value_new_map();
         fl_value_set_take(map, fl_value_new_int(1), tracked.TakeAsValue());
         // A separate value equal to the stored key: the lookup goes by content, not by pointer.
         // It is still alive at the return but has no tie to the tracked object.
         g_autoptr(FlValue) key = fl_value_new_int(1);
         EXPECT_NE(fl_value_lookup(map, key), nullptr);
         fl_value_unref(map);
         return tracked.alive();
       }},
      {"fl_value_lookup_string", "none",
       [] {
         Tracked tracked;
         FlValue* map = fl_value_new_map();
         fl_value_set_string_take(map, "k", tracked.TakeAsValue());
         // The text form of the lookup also lends, so the map's release below is the only one.
         EXPECT_NE(fl_value_lookup_string(map, "k"), nullptr);
         fl_value_unref(map);
         return tracked.alive();
       }},
      {"fl_value_get_custom_value_object", "none",
       [] {
         Tracked tracked;
         FlValue* value = tracked.TakeAsValue();
         // The result is the tracked object itself; an extra reference on it would outlast the
         // value that adopted it.
         EXPECT_NE(fl_value_get_custom_value_object(value), nullptr);
         fl_value_unref(value);
         return tracked.alive();
       }},
      {"fl_value_ref", "full",
       [] {
         Tracked tracked;
         FlValue* value = tracked.TakeAsValue();
         // The new reference is released at once. The count goes from 1 to 2 and back to 1, and
         // the next line takes it to 0.
         fl_value_unref(fl_value_ref(value));
         fl_value_unref(value);
         return tracked.alive();
       }},
      {"fl_method_call_get_args", "none",
       [] {
         g_autoptr(TestMessenger) messenger = test_messenger_new();
         g_autoptr(TestMessageCodec) values = test_message_codec_new();
         // The method codec is built on the test's message codec, so that the point can travel as
         // a custom value.
         g_autoptr(FlStandardMethodCodec) codec =
             fl_standard_method_codec_new_with_message_codec(FL_STANDARD_MESSAGE_CODEC(values));
         g_autoptr(FlMethodChannel) channel = fl_method_channel_new(
             FL_BINARY_MESSENGER(messenger), "c", FL_METHOD_CODEC(codec));
         GObject* point = nullptr;
         fl_method_channel_set_method_call_handler(
             channel,
             [](FlMethodChannel*, FlMethodCall* call, gpointer data) {
               // The arguments are lent for the call's lifetime, so the handler watches the point
               // inside them and releases nothing.
               WatchPoint(fl_method_call_get_args(call), static_cast<GObject**>(data));
               fl_method_call_respond_success(call, nullptr, nullptr);
             },
             &point, nullptr);
         g_autoptr(GBytes) call = EncodeWithPoint(FL_METHOD_CODEC(codec), true);
         // The reply is the encoded null success that the handler sends. It proves the handler
         // ran; otherwise point would be NULL from the start and the row would pass without
         // testing anything.
         EXPECT_EQ(test_messenger_deliver(messenger, "c", call), "00 00");
         test_messenger_shutdown(messenger);
         // The messenger, codec and channel are still alive at this moment, so none of them may be
         // holding on to the arguments either.
         return point != nullptr;
       }},
      {"fl_method_channel_invoke_method_finish", "full",
       [] {
         g_autoptr(TestMessenger) messenger = test_messenger_new();
         g_autoptr(TestMessageCodec) values = test_message_codec_new();
         g_autoptr(FlStandardMethodCodec) codec =
             fl_standard_method_codec_new_with_message_codec(FL_STANDARD_MESSAGE_CODEC(values));
         g_autoptr(GBytes) reply = EncodeWithPoint(FL_METHOD_CODEC(codec), false);
         // Set before the method is invoked, so that an answer is ready when the call goes out.
         test_messenger_set_reply(messenger, reply);
         g_autoptr(FlMethodChannel) channel = fl_method_channel_new(
             FL_BINARY_MESSENGER(messenger), "c", FL_METHOD_CODEC(codec));
         // Lives on the row's stack and is reached through the callback's data pointer, so the row
         // has to stay until the callback has run.
         struct State {
           GObject* point = nullptr;
           // Watched besides the point, because here the response itself is the new reference the
           // plugin must release.
           GObject* response = nullptr;
           bool done = false;
         } state;
         fl_method_channel_invoke_method(
             channel, "m", nullptr, nullptr,
             [](GObject* object, GAsyncResult* result, gpointer data) {
               auto* state = static_cast<State*>(data);
               // The g_autoptr is the plugin's one release of the "full" result, and it happens
               // when the callback returns. The result read from it on the next line is lent and
               // must not be released.
               g_autoptr(FlMethodResponse) response =
                   fl_method_channel_invoke_method_finish(FL_METHOD_CHANNEL(object), result, nullptr);
               WatchPoint(fl_method_response_get_result(response, nullptr), &state->point);
               state->response = G_OBJECT(response);
               // Registered while the response is still held; its end at the close of the callback
               // then resets the field.
               g_object_add_weak_pointer(state->response,
                                         reinterpret_cast<gpointer*>(&state->response));
               state->done = true;
             },
             &state);
         Iterate(state.done);
         // Both pointers start as NULL, so without this check a callback that never ran would look
         // like a clean release.
         EXPECT_TRUE(state.done);
         // Either pointer still set means that something kept a reference after the plugin had
         // dropped its own.
         return state.point != nullptr || state.response != nullptr;
       }},
      {"fl_basic_message_channel_send_finish", "full",
       [] {
         g_autoptr(TestMessenger) messenger = test_messenger_new();
         g_autoptr(TestMessageCodec) codec = test_message_codec_new();
         g_autoptr(FlValue) tags = fl_value_new_null();
         g_autoptr(FlValue) point = test_point_value_new(7, "p", tags);
         // The row's own point stays alive until the end, which does no harm: the watched object
         // is the one decoded from these bytes.
         g_autoptr(GBytes) reply = fl_message_codec_encode_message(FL_MESSAGE_CODEC(codec), point,
                                                                   nullptr);
         test_messenger_set_reply(messenger, reply);
         g_autoptr(FlBasicMessageChannel) channel = fl_basic_message_channel_new(
             FL_BINARY_MESSENGER(messenger), "c", FL_MESSAGE_CODEC(codec));
         struct State {
           GObject* point = nullptr;
           bool done = false;
         } state;
         fl_basic_message_channel_send(
             channel, nullptr, nullptr,
             [](GObject* object, GAsyncResult* result, gpointer data) {
               auto* state = static_cast<State*>(data);
               // Here the finish function gives the decoded value directly, with no response
               // around it, so the point is the only thing to watch.
               g_autoptr(FlValue) value = fl_basic_message_channel_send_finish(
                   FL_BASIC_MESSAGE_CHANNEL(object), result, nullptr);
               WatchPoint(value, &state->point);
               state->done = true;
             },
             &state);
         Iterate(state.done);
         // Guards against the same false pass as in the row above, as point is NULL until the
         // callback sets it.
         EXPECT_TRUE(state.done);
         return state.point != nullptr;
       }},
      {"fl_message_codec_decode_message", "full",
       [] {
         g_autoptr(TestMessageCodec) codec = test_message_codec_new();
         g_autoptr(FlValue) tags = fl_value_new_null();
         g_autoptr(FlValue) point = test_point_value_new(7, "p", tags);
         g_autoptr(GBytes) bytes =
             fl_message_codec_encode_message(FL_MESSAGE_CODEC(codec), point, nullptr);
         GObject* watched = nullptr;
         FlValue* decoded = fl_message_codec_decode_message(FL_MESSAGE_CODEC(codec), bytes, nullptr);
         WatchPoint(decoded, &watched);
         // A decoded value is a new reference, so this single release must end it. If the codec
         // kept one as well, watched would still be set.
         fl_value_unref(decoded);
         return watched != nullptr;
       }},
      {"fl_standard_message_codec_read_value", "full",
       [] {
         g_autoptr(TestMessageCodec) codec = test_message_codec_new();
         g_autoptr(FlValue) tags = fl_value_new_null();
         g_autoptr(FlValue) point = test_point_value_new(7, "p", tags);
         g_autoptr(GBytes) bytes =
             fl_message_codec_encode_message(FL_MESSAGE_CODEC(codec), point, nullptr);
         // Reading starts at the first byte, and the caller supplies the position because this
         // function reads one value out of a longer buffer.
         size_t offset = 0;
         GObject* watched = nullptr;
         FlValue* read = fl_standard_message_codec_read_value(FL_STANDARD_MESSAGE_CODEC(codec),
                                                              bytes, &offset, nullptr);
         WatchPoint(read, &watched);
         // The caller owns the value just as with a full decode, although it was read through the
         // lower-level function.
         fl_value_unref(read);
         return watched != nullptr;
       }},
  };
}

TEST(FlOwnership, EveryGetterHandsOutWhatItsAnnotationSays) {
  // The temporary vector lives for the whole loop. Each row makes its own objects, so a failure in
  // one does not affect the next.
  for (const Row& row : Rows()) {
    SCOPED_TRACE(std::string(row.getter) + " (transfer " + row.transfer + ")");
    // EXPECT rather than ASSERT, so that one wrong getter does not hide the others.
    EXPECT_FALSE(row.leaves_alive()) << "what the plugin dropped is still referenced";
  }
}

// Texts: a lent text is the owner's own, the same pointer each time (a copy per call would
// be a leak per call); a new one is the caller's to free, which the plugin does here.
TEST(FlOwnership, TextsAreLentOrGivenAsAnnotated) {
  g_autoptr(FlValue) text = fl_value_new_string("t");
  g_autoptr(FlMethodErrorResponse) error = fl_method_error_response_new("c", "m", nullptr);
  g_autoptr(FlDartProject) project = fl_dart_project_new();
  // A writable array, since the argument vector holds plain char pointers, and the list ends with
  // nullptr.
  char arg[] = "--x";
  char* argv[] = {arg, nullptr};
  fl_dart_project_set_dart_entrypoint_arguments(project, argv);
  struct Lent {
    const char* getter;
    // A function instead of a stored pointer, because the getter has to be called afresh for each
    // comparison. The common type const void* makes the comparison one of addresses, not of texts.
    std::function<const void*()> get;
  };
  const Lent lent[] = {
      {"fl_value_get_string", [&] { return static_cast<const void*>(fl_value_get_string(text)); }},
      {"fl_method_error_response_get_code",
       [&] { return static_cast<const void*>(fl_method_error_response_get_code(error)); }},
      {"fl_method_error_response_get_message",
       [&] { return static_cast<const void*>(fl_method_error_response_get_message(error)); }},
      {"fl_dart_project_get_assets_path",
       [&] { return static_cast<const void*>(fl_dart_project_get_assets_path(project)); }},
      {"fl_dart_project_get_icu_data_path",
       [&] { return static_cast<const void*>(fl_dart_project_get_icu_data_path(project)); }},
      {"fl_dart_project_get_aot_library_path",
       [&] { return static_cast<const void*>(fl_dart_project_get_aot_library_path(project)); }},
      {"fl_dart_project_get_dart_entrypoint_arguments",
       [&] {
         // This getter returns an array of texts, and the array itself must be the same one each
         // time.
         return static_cast<const void*>(fl_dart_project_get_dart_entrypoint_arguments(project));
       }},
  };
  for (const auto& row : lent) {
    SCOPED_TRACE(row.getter);
    // If the getter made a copy per call, the first copy would still be allocated during the
    // second call, so the two addresses would differ.
    EXPECT_EQ(row.get(), row.get());
  }
  // Both new texts are freed by g_autofree. If either were lent, the owner's memory would be freed
  // here, which the address sanitizer reports.
  g_autofree gchar* printed = fl_value_to_string(text);
  g_autoptr(FlJsonMessageCodec) json = fl_json_message_codec_new();
  g_autofree gchar* encoded = fl_json_message_codec_encode(json, text, nullptr);
  EXPECT_STREQ(printed, "t");
  // The JSON form carries the quotes, three characters for the one-letter text, while the printed
  // form above is the bare letter.
  EXPECT_STREQ(encoded, "\"t\"");
}

}  // namespace
}  // namespace ferrowind::linux_plugin_api
