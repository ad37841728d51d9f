// The layouts that compiled plugins depend on: the class and interface structs of the
// messenger, registrar, registry and texture types as the installed headers declare them,
// and the class and instance sizes the library registers for the types plugins subclass
// (a subclass compiled against the headers embeds exactly these).
#include <flutter_linux/flutter_linux.h>
#include <gtest/gtest.h>

#include <cstddef>

// Pins the plugin ABI in two stages. The static_asserts stop the build when a struct in the
// headers changes size or a slot moves, and the test then compares those header sizes with what
// GType reports at run time. The numbers assume 64-bit pointers: an interface struct starts with a
// 16-byte GTypeInterface and each function pointer takes 8 bytes, so seven slots give 16 + 7 * 8 =
// 72. A compiled plugin calls through these offsets, so even swapping two slots breaks it though
// the size stays the same.
static_assert(sizeof(FlBinaryMessengerInterface) == 72);
static_assert(offsetof(FlBinaryMessengerInterface, set_message_handler_on_channel) == 16);
static_assert(offsetof(FlBinaryMessengerInterface, send_response) == 24);
static_assert(offsetof(FlBinaryMessengerInterface, send_on_channel) == 32);
static_assert(offsetof(FlBinaryMessengerInterface, send_on_channel_finish) == 40);
static_assert(offsetof(FlBinaryMessengerInterface, resize_channel) == 48);
static_assert(offsetof(FlBinaryMessengerInterface, set_warns_on_channel_overflow) == 56);
static_assert(offsetof(FlBinaryMessengerInterface, shutdown) == 64);
static_assert(sizeof(FlPluginRegistrarInterface) == 40);
static_assert(offsetof(FlPluginRegistrarInterface, get_messenger) == 16);
static_assert(offsetof(FlPluginRegistrarInterface, get_texture_registrar) == 24);
static_assert(offsetof(FlPluginRegistrarInterface, get_view) == 32);
static_assert(sizeof(FlPluginRegistryInterface) == 24);
static_assert(offsetof(FlPluginRegistryInterface, get_registrar_for_plugin) == 16);
static_assert(sizeof(FlTextureInterface) == 32);
static_assert(offsetof(FlTextureInterface, set_id) == 16);
static_assert(offsetof(FlTextureInterface, get_id) == 24);
static_assert(sizeof(FlTextureRegistrarInterface) == 56);
static_assert(offsetof(FlTextureRegistrarInterface, register_texture) == 16);
static_assert(offsetof(FlTextureRegistrarInterface, lookup_texture) == 24);
static_assert(offsetof(FlTextureRegistrarInterface, mark_texture_frame_available) == 32);
static_assert(offsetof(FlTextureRegistrarInterface, unregister_texture) == 40);
static_assert(offsetof(FlTextureRegistrarInterface, shutdown) == 48);
// GObjectClass takes 136 bytes, so populate is the first slot after it and 136 + 8 = 144.
static_assert(sizeof(FlTextureGLClass) == 144 && offsetof(FlTextureGLClass, populate) == 136);
static_assert(sizeof(FlPixelBufferTextureClass) == 144 &&
              offsetof(FlPixelBufferTextureClass, copy_pixels) == 136);
// Equal to a bare GObjectClass: this class adds no slots of its own.
static_assert(sizeof(FlBinaryMessengerResponseHandleClass) == 136);
static_assert(sizeof(FlApplicationClass) == 440);
static_assert(offsetof(FlApplicationClass, register_plugins) == 424);
static_assert(offsetof(FlApplicationClass, create_window) == 432);
// Enum values are compiled into plugins as plain integers, so renumbering would break their
// g_error_matches checks.
static_assert(FL_BINARY_MESSENGER_ERROR_ALREADY_RESPONDED == 0);

namespace {

TEST(PluginAPILayoutTest, SubclassableTypesAreRegisteredWithTheHeadersSizes) {
  struct row {
    GType type;
    guint class_size, instance_size;
    bool abstract;
  };
  // Calling each get_type function here registers its type before the query below.
  const row rows[] = {
      {fl_binary_messenger_response_handle_get_type(),
       sizeof(FlBinaryMessengerResponseHandleClass), sizeof(FlBinaryMessengerResponseHandle),
       false},
      {fl_texture_gl_get_type(), sizeof(FlTextureGLClass), sizeof(FlTextureGL), true},
      {fl_pixel_buffer_texture_get_type(), sizeof(FlPixelBufferTextureClass),
       sizeof(FlPixelBufferTexture), false},
      {fl_application_get_type(), sizeof(FlApplicationClass), sizeof(FlApplication), false},
  };
  for (const row& r : rows) {
    GTypeQuery query;
    g_type_query(r.type, &query);
    EXPECT_EQ(query.class_size, r.class_size) << g_type_name(r.type);
    EXPECT_EQ(query.instance_size, r.instance_size) << g_type_name(r.type);
    EXPECT_EQ(G_TYPE_IS_ABSTRACT(r.type), r.abstract) << g_type_name(r.type);
    // GType refuses to derive from a final type, so a plugin's subclass could not be registered.
    EXPECT_FALSE(G_TYPE_IS_FINAL(r.type)) << g_type_name(r.type);
  }
  // 24 bytes is a bare GObject, so the instance struct adds no fields.
  EXPECT_EQ(sizeof(FlTextureGL), 24u);
  EXPECT_EQ(sizeof(FlApplication), 40u);
  // Both texture bases are FlTextures, so a plugin's texture registers as one.
  EXPECT_TRUE(g_type_is_a(fl_texture_gl_get_type(), fl_texture_get_type()));
  EXPECT_TRUE(g_type_is_a(fl_pixel_buffer_texture_get_type(), fl_texture_get_type()));
  EXPECT_TRUE(g_type_is_a(fl_view_get_type(), gtk_box_get_type()));
  // g_type_is_a also accepts interfaces: this holds because the view implements the registry, not
  // because it derives from it.
  EXPECT_TRUE(g_type_is_a(fl_view_get_type(), fl_plugin_registry_get_type()));
}

}  // namespace
