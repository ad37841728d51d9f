#!/usr/bin/env bash
# The library as the dynamic linker sees it: plugins find it by its soname
# libflutter_linux_gtk.so, and it exports the fl_* API and nothing else but the host's one
# entry point (src/host_bridge.h), so that no symbol of ours can stand in for one of the
# process's other libraries.
set -euo pipefail
library="$1"

soname=$(readelf -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
if [ "$soname" != "libflutter_linux_gtk.so" ]; then
  echo "soname is '$soname', want libflutter_linux_gtk.so"
  exit 1
fi

# Read once: grep -q on a pipe would end the reader early, which pipefail reports as a failure.
exported=$(nm -D --defined-only "$library" | awk '{print $3}')
others=$(grep -v -e '^fl_' -e '^ferrowind_start_plugin_host$' <<<"$exported" || true)
if [ -n "$others" ]; then
  echo "exported besides the fl_* API and the host's entry point:"
  echo "$others"
  exit 1
fi

for symbol in fl_value_new_null fl_standard_message_codec_get_type fl_method_response_get_type \
              fl_message_codec_error_quark; do
  if ! grep -qx "$symbol" <<<"$exported"; then
    echo "$symbol is not exported"
    exit 1
  fi
done
