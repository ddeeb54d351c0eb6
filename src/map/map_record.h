// One point of the Cartesian map: the six components, each divided by EMAX.
#pragma once

namespace cavmap {

struct MapRecord {
  float EX = 0.0f;
  float EY = 0.0f;
  float EZ = 0.0f;
  float BX = 0.0f;
  float BY = 0.0f;
  float BZ = 0.0f;
};

}  // namespace cavmap
