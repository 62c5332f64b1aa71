// The control wrappers: number display and reading, slider rounding, pop-up items, and wrappers
// that have no control.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cmath>
#include <limits>
#include <string>

#include "dialog/LumakControlWrappers.h"
#include "dialog/LumakNativeControls.h"
#include "dialog/LumakNumberText.h"
#include "support/RasterPixels.h"

namespace {

using ui::Control;
using ui::ControlKind;

// A fraction that vanishes at two decimals is dropped with its point: 2.004 gives "2". Otherwise
// two decimals are shown, even if rounding makes them zeros: 2.996 gives "3.00". The values near
// 1e30 print the exact float, far beyond any integer type, so the text cannot come from an integer
// conversion.
TEST(ControlWrappers, FloatValueFollowsTheDisplayRule)
{
    const float infinity = std::numeric_limits<float>::infinity();
    struct Row {
        float value;
        const char* text;
    };
    for (const Row& row : {Row{2.0f, "2"}, Row{2.004f, "2"}, Row{2.25f, "2.25"}, Row{2.996f, "3.00"},
                           Row{-0.5f, "-0.50"}, Row{std::nanf(""), "nan"}, Row{infinity, "inf"},
                           Row{-infinity, "-inf"}, Row{1e30f, "1000000015047466219876688855040"},
                           Row{-1e30f, "-1000000015047466219876688855040"}}) {
        // One control serves the three wrappers in turn, as the text field, the label and the
        // native label must follow the same rule.
        Control field(ControlKind::NumberField, "field");
        LumakTextFieldWrapper wrapper;
        wrapper.Init(&field);
        wrapper.FloatValue(row.value);
        EXPECT_EQ(field.Text(), row.text) << row.value;
        LumakLabelWrapper label;
        label.Init(&field);
        label.FloatValue(row.value);
        EXPECT_EQ(label.StringValue(), row.text);
        LumakNativeLabel nativeLabel;
        nativeLabel.Init(&field);
        nativeLabel.FloatValue(row.value);
        EXPECT_EQ(nativeLabel.StringValue(), row.text);
    }
}

// The text is read as a floating number and then cut, so -7.9 gives -7 and not -8. Text without a
// usable number gives 0, and 1e300 is held at the largest long.
TEST(ControlWrappers, IntValueTruncatesTowardZero)
{
    Control field(ControlKind::NumberField, "field");
    LumakTextFieldWrapper wrapper;
    wrapper.Init(&field);
    // The first element names the pair type; the list's element type is deduced from it, and the
    // other braces convert to it.
    for (const auto& [text, number] : {std::pair<const char*, long>{"7.9", 7}, {"-7.9", -7}, {"nan", 0},
                                       {"1e300", std::numeric_limits<long>::max()}, {"", 0}}) {
        field.SetText(text);
        EXPECT_EQ(wrapper.IntValue(), number) << text;
    }
    // With an argument the same method writes. The float read then parses the text just written.
    wrapper.IntValue(-12);
    EXPECT_EQ(field.Text(), "-12");
    EXPECT_FLOAT_EQ(wrapper.FloatValue(), -12.0f);
}

// A position of 49.5 reads as 50 and 49.4 as 49. The lower end of the range, 3.0, comes back
// unchanged.
TEST(ControlWrappers, SliderRoundsHalvesUp)
{
    Control slider(ControlKind::Slider, "slider");
    LumakSliderWrapper wrapper;
    wrapper.Init(&slider);
    wrapper.Min(3);
    wrapper.Max(200);
    EXPECT_EQ(wrapper.Min(), 3u);
    EXPECT_EQ(wrapper.Max(), 200u);
    for (const auto& [position, value] : {std::pair<double, unsigned long>{49.5, 50}, {49.4, 49}, {3.0, 3}}) {
        slider.SetValue(position);
        EXPECT_EQ(wrapper.Value(), value) << position;
    }
    wrapper.SetHidden(true);
    EXPECT_TRUE(wrapper.IsHidden());
}

// With the wrapper, an index equal to the item count appends and a lower one renames. The native
// wrapper ignores an index past the last item.
TEST(ControlWrappers, PopUpWrapperAppendsWhereTheNativeOneOnlyRenames)
{
    Control popUp(ControlKind::PopUp, "popup");
    LumakPopUpButtonWrapper wrapper;
    wrapper.Init(&popUp);
    wrapper.SetItemTextAtIndex("a", 0);
    wrapper.SetItemTextAtIndex("b", 1);
    wrapper.SetItemTextAtIndex("b", 2);
    EXPECT_EQ(wrapper.CountItems(), 3) << "equal titles are allowed";
    // Index 0 exists by now, so "a" is renamed and the items are A, b, b.
    wrapper.SetItemTextAtIndex("A", 0);
    wrapper.SelectedItem(0);
    EXPECT_EQ(wrapper.GetSelectedItemText(), "A");

    // Bound to the same control, so it starts with those three items.
    LumakNativePopUpButton native;
    native.Init(&popUp);
    // Index 3 is one past the end, where the other wrapper would append; the count stays 3.
    native.SetItemTextAtIndex("x", 3);
    EXPECT_EQ(native.NumberOfItems(), 3);
    native.SetItemTextAtIndex("x", 1);
    EXPECT_EQ(popUp.ItemTitle(1), "x");
    // Insertion shifts the rest up: the items are now first, A, x, b, and the indices below refer
    // to this order.
    native.InsertItemTextAtIndex("first", 0);
    EXPECT_EQ(popUp.ItemTitle(0), "first");
    native.EnabledItemAtIndex(1, false);
    EXPECT_FALSE(native.EnabledItemAtIndex(1));
    // Its address is what counts: the item hands back the same pointer it was given.
    int object = 0;
    native.ItemReferenceAtIndex(&object, 2);
    EXPECT_EQ(native.ItemReferenceAtIndex(2), &object);
    // Tag 9 sits on the last item, so selecting by tag must give index 3 and not 9.
    popUp.SetItemTag(3, 9);
    native.SelectItemWithTag(9);
    EXPECT_EQ(native.SelectedItem(), 3);
}

// None of these wrappers has had Init called. Reads answer 0, an empty string, false, null or -1
// for a selection, so callers need not check for a control first.
TEST(ControlWrappers, UnboundWrappersAnswerEmptyAndDoNothing)
{
    LumakSliderWrapper slider;
    // Written before it is read, to show that the wrapper keeps no value of its own.
    slider.Value(5);
    EXPECT_EQ(slider.Value(), 0u);
    LumakLabelWrapper label;
    label.StringValue("text");
    EXPECT_EQ(label.StringValue(), "");
    EXPECT_EQ(label.IntValue(), 0);
    LumakPopUpButtonWrapper popUp;
    popUp.SetItemTextAtIndex("a", 0);
    EXPECT_EQ(popUp.SelectedItem(), -1);
    EXPECT_EQ(popUp.CountItems(), 0);
    EXPECT_EQ(popUp.GetSelectedItemText(), "");
    LumakNativePopUpButton native;
    EXPECT_EQ(native.SelectedItem(), -1);
    EXPECT_EQ(native.ItemReferenceAtIndex(0), nullptr);
    LumakNativeTextField field;
    EXPECT_EQ(field.StringValue(), "");
    LumakCheckBoxWrapper check;
    check.Selected(true);
    EXPECT_FALSE(check.Selected());
    EXPECT_FALSE(check.Enabled());
    LumakNativeToolbarButton toolbar;
    EXPECT_FALSE(toolbar.Show());
}

// Images are chosen by tag, not by position: 2 finds "off.png". An unknown tag such as 7 shows no
// image but is still remembered as the index.
TEST(ControlWrappers, NativeButtonImagesByTag)
{
    Control button(ControlKind::Button, "button");
    LumakImageList images{{{1, "on.png"}, {2, "off.png"}}};
    LumakNativeButton wrapper;
    wrapper.Init(&button, &images);
    EXPECT_EQ(wrapper.GetImageListCount(), 2);
    wrapper.SetImageIndex(2);
    EXPECT_EQ(wrapper.ShownImage(), "off.png");
    wrapper.SetImageIndex(7);
    EXPECT_EQ(wrapper.ShownImage(), "");
    EXPECT_EQ(wrapper.GetImageIndex(), 7);
    // A null title has to be accepted without a crash.
    wrapper.SetTitle(nullptr);
    wrapper.SetTitle("Go");
    EXPECT_EQ(button.Text(), "Go");
}

TEST(ControlWrappers, NativeTextFieldAndToolbarButton)
{
    Control text(ControlKind::TextField, "text");
    LumakNativeTextField field;
    field.Init(&text);
    field.StringValue("name");
    // Null leaves the text alone; it does not clear it.
    field.StringValue(nullptr);
    EXPECT_EQ(field.StringValue(), "name");
    field.FloatValue(1.5f);
    EXPECT_EQ(field.StringValue(), "1.50");
    field.InsertionPoint(2);
    EXPECT_EQ(field.InsertionPoint(), 2);
    // The text is "1.50" at this point, so 99 is held at 4.
    field.InsertionPoint(99);
    EXPECT_EQ(field.InsertionPoint(), 4) << "at most the end of the text";
    // From here the control formats numbers itself. The display rule would have turned 2.004 into
    // "2" and lost the fraction.
    text.SetFormatsNumbers(true);
    field.FloatValue(2.004f);
    EXPECT_FLOAT_EQ(static_cast<float>(text.Value()), 2.004f) << "the formatter gets the number itself";
    EXPECT_EQ(field.StringValue(), "2.004");

    Control cell(ControlKind::Button, "cell");
    LumakNativeToolbarButton toolbar;
    toolbar.Init(&cell);
    toolbar.Selected(true);
    EXPECT_TRUE(toolbar.Selected());
    toolbar.Show(false);
    EXPECT_FALSE(toolbar.Show());
}

} // namespace

namespace {

// Encodes a plain red picture in memory, so the image test needs no file.
std::vector<uint8_t> PngBytes(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Copies the bytes out, as the array ends with this function.
    return {bytes.begin(), bytes.end()};
}

TEST(ControlWrappers, NativeRadioButtonLabelAndImageView)
{
    Control cell(ControlKind::RadioButton, "cell");
    LumakImageList images{{{3, "mode.png"}}};
    LumakNativeRadioButton radio;
    radio.Init(&cell, &images);
    radio.Selected(true);
    EXPECT_TRUE(radio.Selected());
    // A click on a button that is already on; a check box would switch off here.
    cell.UserClick();
    EXPECT_TRUE(radio.Selected()) << "a click never turns a radio button off";
    radio.Selected(false);
    EXPECT_FALSE(radio.Selected());
    radio.Enabled(false);
    EXPECT_FALSE(radio.Enabled());
    EXPECT_EQ(radio.GetImageListCount(), 1);
    radio.SetImageIndex(3);
    EXPECT_EQ(radio.ShownImage(), "mode.png");
    EXPECT_EQ(radio.GetImageIndex(), 3);
    // Binding again without a list drops the earlier one, so tag 3 no longer finds its image.
    radio.Init(&cell);
    radio.SetImageIndex(3);
    EXPECT_EQ(radio.ShownImage(), "") << "no list, no image";
    EXPECT_EQ(radio.GetImageListCount(), 0);

    Control text(ControlKind::Label, "text");
    LumakNativeLabel label;
    label.Init(&text);
    // The line break at the end must survive the round trip.
    label.StringValue(std::string("Author: Ann\n"));
    EXPECT_EQ(label.StringValue(), "Author: Ann\n");
    label.IntValue(-7);
    EXPECT_EQ(label.IntValue(), -7);
    EXPECT_FLOAT_EQ(label.FloatValue(), -7.0f);
    label.SetHidden(true);
    EXPECT_TRUE(label.IsHidden());

    Control view(ControlKind::View, "view");
    LumakNativeImageView image;
    image.Init(&view);
    image.Hide();
    EXPECT_TRUE(view.IsHidden());
    image.Show();
    EXPECT_FALSE(view.IsHidden());
    // Width and height differ, so a swap of the two would show.
    image.SetImageWithData(plat::Plist::data(PngBytes(5, 3)));
    EXPECT_EQ(kvtest::SizeOf(view.Image()), QSize(5, 3));
    // An empty value, bytes that are no picture and a string in place of data: each must leave the
    // 5 x 3 picture standing.
    image.SetImageWithData(plat::Plist());
    image.SetImageWithData(plat::Plist::data({1, 2, 3}));
    image.SetImageWithData(plat::Plist::string("not data"));
    EXPECT_EQ(kvtest::SizeOf(view.Image()), QSize(5, 3)) << "what cannot be decoded changes nothing";
}

} // namespace
