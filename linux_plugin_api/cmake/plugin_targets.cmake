# What a plugin's own linux/CMakeLists.txt expects its application to have defined: the
# targets `flutter` (the Linux plugin API's headers and library) and `PkgConfig::GTK`, and
# the function `apply_standard_settings()`. With these defined, the plugin's folder is added
# unchanged with add_subdirectory().
#
# Set before including:
#   FLUTTER_LINUX_INCLUDE_DIR  the directory holding flutter_linux/flutter_linux.h
#   FLUTTER_LINUX_LIBRARY      libflutter_linux_gtk.so, as a path or a target of this build
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)

if(NOT TARGET flutter)
  add_library(flutter INTERFACE)
  target_include_directories(flutter INTERFACE ${FLUTTER_LINUX_INCLUDE_DIR})
  target_link_libraries(flutter INTERFACE ${FLUTTER_LINUX_LIBRARY} PkgConfig::GTK)
endif()

# The settings an application gives every target of its own, plugins included: those of
# the application template, optimised outside Debug builds.
function(apply_standard_settings TARGET)
  target_compile_features(${TARGET} PUBLIC cxx_std_14)
  target_compile_options(${TARGET} PRIVATE -Wall -Werror)
  target_compile_options(${TARGET} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-O3>")
  target_compile_definitions(${TARGET} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:NDEBUG>")
endfunction()
