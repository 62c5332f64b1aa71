#pragma once
// How the lists style their row texts: the selected row black without shadow, the other rows a
// light grey with a black shadow (offset 2, −2, blur 2), and, in a flat list that does not opt
// out, the rows above the selection in the system grey without shadow. Every row truncates its
// text in the middle.

#include "ui/Control.h"

struct LumakRowStyle {
    static ui::RowLook Of(int row, int selectedRow, bool grayOutAbove);
};
