#!/bin/sh
# Builds plugins' unchanged linux/ folders through the plugin build wrapper, as a user does,
# against a bundle that holds only its host, the plugin API's headers and library:
#  - one plugin: its library lands in the bundle's lib/ and names the API by its soname;
#  - a plugin after the sibling package it needs, in one build: built with the bundle's
#    application id, optimised; in the other order the plugin's configuration fails.
#   build_through_wrapper.sh SOURCE_DIR BUNDLE_DIR PLUGIN
set -eu
source_dir=$1 bundle=$2 plugin=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bundle"
for name in include libflutter_linux_gtk.so ferrowind; do
  ln -s "$bundle/$name" "$work/bundle/$name"
done
wrapper() {
  build=$1 dirs=$2
  cmake -S "$source_dir/linux_plugin_api/plugin_build" -B "$work/$build" \
    -DPLUGIN_DIR="$dirs" -DFERROWIND_BUNDLE="$work/bundle" >"$work/log" 2>&1 &&
    cmake --build "$work/$build" >>"$work/log" 2>&1
}
wrapper one "$source_dir/tests/native_plugins/$plugin/linux" || { cat "$work/log"; exit 1; }
library="$work/bundle/lib/lib${plugin}_plugin.so"
[ -f "$library" ] || { echo "no $library"; exit 1; }
readelf -d "$library" | grep -q 'NEEDED.*\[libflutter_linux_gtk.so\]' ||
  { echo "$library does not need libflutter_linux_gtk.so"; exit 1; }
if readelf -d "$library" | grep -q 'R.*PATH'; then
  echo "$library carries a path into the build"; exit 1
fi
echo "built $library"

fixtures="$source_dir/tests/native_plugins/fixtures/wrapper"
wrapper siblings "$fixtures/sibling_libs/linux;$fixtures/built_as_in_an_app/linux" ||
  { cat "$work/log"; exit 1; }
library="$work/bundle/lib/libbuilt_as_in_an_app_plugin.so"
id=$(env FERROWIND_PRINT_APPLICATION_ID=1 "$bundle/ferrowind")
strings "$library" | grep -qx "application id: $id" ||
  { echo "$library was not built for $id:"; strings "$library" | grep "application id"; exit 1; }
grep -q "CMAKE_BUILD_TYPE:STRING=Release" "$work/siblings/CMakeCache.txt" ||
  { echo "not a Release build by default"; exit 1; }
echo "built $library for $id"

if wrapper reversed "$fixtures/built_as_in_an_app/linux;$fixtures/sibling_libs/linux"; then
  echo "built the plugin before the sibling it needs"; exit 1
fi
grep -q "built_as_in_an_app needs sibling_libs added before it" "$work/log" ||
  { cat "$work/log"; exit 1; }
echo "refused the other order"
