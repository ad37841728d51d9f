/*
 * Builds the text of a FlutterError, printing its details through FormatValue.
 */
#include "plugin/error.h"

namespace ferrowind::plugin {

std::string FlutterError::Text() const {
  return "Error " + Code + " in Flutter: " + Message + " (" + FormatValue(Details) + ")";
}

}  // namespace ferrowind::plugin
