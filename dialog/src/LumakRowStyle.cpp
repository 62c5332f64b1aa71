/*
 * Styles a list row by its place relative to the selection: with row 2 selected and grayOutAbove
 * set, rows 0 and 1 turn SystemGrey, row 2 keeps the default look, and row 3 is Grey with a
 * shadow.
 */
#include "dialog/LumakRowStyle.h"

ui::RowLook LumakRowStyle::Of(int row, int selectedRow, bool grayOutAbove)
{
    ui::RowLook look;
    if (grayOutAbove && selectedRow >= 0 && row < selectedRow) {
        look.colour = ui::RowLook::Colour::SystemGrey;
    } else if (row != selectedRow) {
        look.colour = ui::RowLook::Colour::Grey;
        look.shadow = true;
    }
    return look;
}
