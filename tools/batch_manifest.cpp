#include "tools/batch_manifest.h"

#include <cstdio>

#include "tools/json_text.h"

namespace tools {

std::string ManifestLine(const ManifestEntry& entry) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.6f", entry.seconds);
  std::string line = "{" + JsonNameField("input", entry.input) + "," + JsonNameField("output", entry.output) +
                     ",\"status\":" + JsonString(entry.status) + ",\"seconds\":" + seconds;
  if (entry.inputBytes) line += ",\"inputBytes\":" + std::to_string(*entry.inputBytes);
  if (entry.outputBytes) line += ",\"outputBytes\":" + std::to_string(*entry.outputBytes);
  if (!entry.sha256.empty()) line += ",\"sha256\":" + JsonString(entry.sha256);
  if (entry.error) {
    line += ",\"error\":" + JsonString(entry.error.sentence);
    if (entry.error.kind != base::FailureKind::None)
      line += ",\"kind\":" + JsonString(base::FailureKindName(entry.error.kind));
  }
  if (!entry.warnings.empty()) {
    line += ",\"warnings\":[";
    for (std::size_t i = 0; i < entry.warnings.size(); ++i) line += (i > 0 ? "," : "") + JsonString(entry.warnings[i]);
    line += "]";
  }
  return line + "}";
}

}  // namespace tools
