#!/bin/sh
# Builds one plugin's unchanged linux/ folder through the plugin build wrapper, as a user
# does, against a bundle that holds only the plugin API's headers and library, and checks
# that the plugin's library lands in the bundle's lib/ and names the API by its soname.
#   build_through_wrapper.sh SOURCE_DIR BUNDLE_DIR PLUGIN
set -eu
source_dir=$1 bundle=$2 plugin=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bundle"
ln -s "$bundle/include" "$work/bundle/include"
ln -s "$bundle/libflutter_linux_gtk.so" "$work/bundle/libflutter_linux_gtk.so"
cmake -S "$source_dir/linux_plugin_api/plugin_build" -B "$work/build" \
  -DPLUGIN_DIR="$source_dir/tests/native_plugins/$plugin/linux" \
  -DFERROWIND_BUNDLE="$work/bundle" >"$work/log" 2>&1 &&
  cmake --build "$work/build" >>"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
library="$work/bundle/lib/lib${plugin}_plugin.so"
[ -f "$library" ] || { echo "no $library"; exit 1; }
readelf -d "$library" | grep -q 'NEEDED.*\[libflutter_linux_gtk.so\]' ||
  { echo "$library does not need libflutter_linux_gtk.so"; exit 1; }
if readelf -d "$library" | grep -q 'R.*PATH'; then
  echo "$library carries a path into the build"; exit 1
fi
echo "built $library"
