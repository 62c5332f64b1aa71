#pragma once
// Typed wrappers of the widgets framework's controls, through which controllers read and set
// them. A wrapper holds its control (owned by its window) from Init on; unbound, it answers
// empty, 0 or -1 and does nothing.

#include <string>

#include "dialog/LMWControls.h"

class LumakControlWrapper {
public:
    virtual ~LumakControlWrapper() = default;
    void Init(ui::Control* control) { control_ = control; }
    ui::Control* Control() const { return control_; }

    void Enabled(bool enabled);
    bool Enabled() const { return control_ && control_->IsEnabled(); }

protected:
    ui::Control* control_ = nullptr;
};

class LumakSliderWrapper : public LumakControlWrapper {
public:
    void Min(unsigned long minimum);
    void Max(unsigned long maximum);
    // The minimum truncated, the maximum rounded.
    unsigned long Min() const;
    unsigned long Max() const;
    void Value(unsigned long value);
    // The position rounded to the nearest whole number, halves up.
    unsigned long Value() const;
    void SetHidden(bool hidden);
    bool IsHidden() const { return control_ && control_->IsHidden(); }
    void Enable(bool enabled) { Enabled(enabled); }
    bool IsEnabled() const { return Enabled(); }
};

// The numeric field and the label show numbers by the display rule.
class LumakTextFieldWrapper : public LumakControlWrapper {
public:
    void IntValue(long value);
    long IntValue() const;
    void SetIntValueSpecial(long value) { IntValue(value); }
    void FloatValue(float value);
    float FloatValue() const;
    void Enable(bool enabled) { Enabled(enabled); }
    bool IsEnabled() const { return Enabled(); }
};

class LumakLabelWrapper : public LumakTextFieldWrapper {
public:
    void StringValue(const char* text);
    // Empty when unbound.
    std::string StringValue() const;
    void ClearValue() { StringValue(""); }
};

class LumakCheckBoxWrapper : public LumakControlWrapper {
public:
    void Selected(bool selected);
    bool Selected() const { return control_ && control_->Value() == 1.0; }
    // The framework draws the colours itself.
    void SetEnabledTextColor(int, int, int, int) {}
    void SetDisabledTextColor(int, int, int, int) {}
    void SetTextShadowColor(int, int, int, int) {}
    void SetForeColor(int, int, int, int) {}
    void SetBackColor(int, int, int, int) {}
};

class LumakPopUpButtonWrapper : public LumakControlWrapper {
public:
    void SelectedItem(int index);
    int SelectedItem() const { return control_ ? control_->SelectedIndex() : -1; }
    void SelectItemWithTag(int tag);
    // Renames the item at an index below the count, else appends an item with that title.
    void SetItemTextAtIndex(const char* text, int index);
    std::string GetSelectedItemText() const;
    void Clear();
    void RemoveItemAtIndex(int index);
    int CountItems() const { return control_ ? control_->ItemCount() : 0; }
};

// The roll-over button's state is its value.
class LumakButtonWrapper {
public:
    void Init(ui::Control* control) { control_ = control; }
    void Selected(bool selected);
    bool Selected() const { return control_ && control_->Value() == 1.0; }

private:
    ui::Control* control_ = nullptr;
};
