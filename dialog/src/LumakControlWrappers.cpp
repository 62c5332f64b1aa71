/*
 * Puts a small typed interface over dialog controls. Each method forwards to the attached control;
 * without one, setters do nothing and getters return zero or an empty string. Slider limits and
 * values are doubles in the control and unsigned longs here, so reading them goes through the
 * rounding helpers, while numbers in text fields go through the text conversions.
 */
#include "dialog/LumakControlWrappers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dialog/LumakNumberText.h"

namespace {

// The negated comparison also catches NaN, which gives 0 like zero and negative values. 2.5 gives
// 3. Values at or past the largest unsigned long are clamped, because converting them would be
// undefined.
unsigned long RoundedHalfUp(double value)
{
    if (!(value > 0.0))
        return 0;
    const double rounded = std::floor(value + 0.5);
    return rounded >= static_cast<double>(std::numeric_limits<unsigned long>::max())
               ? std::numeric_limits<unsigned long>::max()
               : static_cast<unsigned long>(rounded);
}

// 2.9 becomes 2 before the rounding, which leaves it at 2 but still clamps.
unsigned long Truncated(double value) { return RoundedHalfUp(std::floor(value)); }

} // namespace

void LumakControlWrapper::Enabled(bool enabled)
{
    if (control_)
        control_->SetEnabled(enabled);
}

// Takes the maximum along when the new minimum passes it: a range of 0 to 10 given the minimum 20
// becomes 20 to 20.
void LumakSliderWrapper::Min(unsigned long minimum)
{
    if (control_)
        control_->SetRange(static_cast<double>(minimum), std::max(control_->Maximum(), static_cast<double>(minimum)));
}

// Takes the minimum along in the same way: 5 to 10 given the maximum 3 becomes 3 to 3.
void LumakSliderWrapper::Max(unsigned long maximum)
{
    if (control_)
        control_->SetRange(std::min(control_->Minimum(), static_cast<double>(maximum)), static_cast<double>(maximum));
}

// Rounds down where Max rounds to nearest, so a range of 0.6 to 9.6 reads as 0 to 10.
unsigned long LumakSliderWrapper::Min() const { return control_ ? Truncated(control_->Minimum()) : 0; }

unsigned long LumakSliderWrapper::Max() const { return control_ ? RoundedHalfUp(control_->Maximum()) : 0; }

void LumakSliderWrapper::Value(unsigned long value)
{
    if (control_)
        control_->SetValue(static_cast<double>(value));
}

unsigned long LumakSliderWrapper::Value() const { return control_ ? RoundedHalfUp(control_->Value()) : 0; }

void LumakSliderWrapper::SetHidden(bool hidden)
{
    if (control_)
        control_->SetHidden(hidden);
}

void LumakTextFieldWrapper::IntValue(long value)
{
    if (control_)
        control_->SetText(std::to_string(value));
}

long LumakTextFieldWrapper::IntValue() const { return control_ ? LumakTruncatedNumber(control_->Text()) : 0; }

void LumakTextFieldWrapper::FloatValue(float value)
{
    if (control_)
        control_->SetText(LumakFloatText(value));
}

float LumakTextFieldWrapper::FloatValue() const { return control_ ? LumakFloatNumber(control_->Text()) : 0.0f; }

void LumakLabelWrapper::StringValue(const char* text)
{
    if (control_ && text)
        control_->SetText(text);
}

std::string LumakLabelWrapper::StringValue() const { return control_ ? control_->Text() : std::string(); }

void LumakCheckBoxWrapper::Selected(bool selected)
{
    if (control_)
        control_->SetValue(selected ? 1.0 : 0.0);
}

void LumakPopUpButtonWrapper::SelectedItem(int index)
{
    if (control_)
        control_->Select(index);
}

void LumakPopUpButtonWrapper::SelectItemWithTag(int tag)
{
    if (control_)
        control_->SelectTag(tag);
}

// Retitles an existing item. An index at or past the count adds one item, without filling the list
// up to that index.
void LumakPopUpButtonWrapper::SetItemTextAtIndex(const char* text, int index)
{
    if (!control_ || !text || index < 0)
        return;
    if (index < control_->ItemCount())
        control_->SetItemTitle(index, text);
    else
        control_->AddItem(text);
}

std::string LumakPopUpButtonWrapper::GetSelectedItemText() const
{
    return control_ ? control_->ItemTitle(control_->SelectedIndex()) : std::string();
}

void LumakPopUpButtonWrapper::Clear()
{
    if (control_)
        control_->RemoveAllItems();
}

void LumakPopUpButtonWrapper::RemoveItemAtIndex(int index)
{
    if (control_)
        control_->RemoveItem(index);
}

void LumakButtonWrapper::Selected(bool selected)
{
    if (control_)
        control_->SetValue(selected ? 1.0 : 0.0);
}
