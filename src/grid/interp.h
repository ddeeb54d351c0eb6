// Bilinear interpolation of the three cylindrical field components on the (r, z) grid.
#pragma once

#include "grid/field_grid.h"

namespace cavmap {

struct CylindricalField {
  float F1;  // radial electric field, from ER
  float F2;  // longitudinal electric field, from EZ
  float F3;  // azimuthal magnetic field, from HPHI
};

// The field at (R, Z). The caller first places the point's cell in grid.INDEX.LCELL and
// KCELL (see grid/cell.h); INTERP clamps that cell into LMIN..LMAX x KMIN..KMAX and leaves
// the clamped cell there. On or beyond the last grid line in use (LMAX or KMAX) the point
// takes the values of the clamped node; elsewhere it is bilinear in the four nodes of the
// cell, extrapolating linearly when R or Z lies outside the cell.
CylindricalField INTERP(FieldGrid& grid, float R, float Z);

}  // namespace cavmap
