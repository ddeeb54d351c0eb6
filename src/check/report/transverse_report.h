// The RF focusing section (the radial kick off the axis) in words, in JSON and in the
// summary's columns; its findings are judged in verdict.cpp and worded in findings.cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/report/report.h"
#include "json/json_value.h"

namespace cavmap {

// The section's body (indented by the caller), without its verdict line.
std::vector<std::string> transverse_lines(const Report& report);

// The top-level `transverse` object.
JsonValue transverse_json(const TransverseKickFigures& figures);

// The summary's figures: the inner offset's kick (MeV/cm) and focal length (m) at +90 deg.
std::optional<double> transverse_summary_kick(const TransverseKickFigures& figures);
std::optional<double> transverse_summary_focal_length(const TransverseKickFigures& figures);

}  // namespace cavmap
