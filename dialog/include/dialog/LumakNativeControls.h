#pragma once
// Typed wrappers of the plain controls of the smaller dialogs. Unbound, a wrapper answers empty,
// 0 or -1 and does nothing.

#include <string>
#include <utility>
#include <vector>

#include "dialog/LumakControlWrappers.h"
#include "platform/PropertyList.h"
#include "platform/RasterImage.h"

class LumakNativeCheckBox : public LumakControlWrapper {
public:
    void Selected(bool selected);
    bool Selected() const { return control_ && control_->Value() == 1.0; }
};

class LumakNativePopUpButton : public LumakControlWrapper {
public:
    void SelectedItem(int index);
    int SelectedItem() const { return control_ ? control_->SelectedIndex() : -1; }
    void SelectItemWithTag(int tag);
    int NumberOfItems() const { return control_ ? control_->ItemCount() : 0; }
    void EnabledItemAtIndex(int index, bool enabled);
    bool EnabledItemAtIndex(int index) const { return control_ && control_->ItemEnabled(index); }
    // Renames an existing item only.
    void SetItemTextAtIndex(const char* text, int index);
    void InsertItemTextAtIndex(const char* text, int index);
    void ItemReferenceAtIndex(const void* object, int index);
    const void* ItemReferenceAtIndex(int index) const { return control_ ? control_->ItemObject(index) : nullptr; }
};

// Entries of an int tag and an image name.
struct LumakImageList {
    std::vector<std::pair<int, std::string>> entries;
};

// A control that is on or off and shows the image of its tag from an image list.
class LumakImageListControl : public LumakControlWrapper {
public:
    void Init(ui::Control* control, const LumakImageList* images = nullptr);
    void Selected(bool selected);
    bool Selected() const { return control_ && control_->Value() == 1.0; }
    // Sets the tag and shows the first image with that tag, or none.
    void SetImageIndex(int tag);
    int GetImageIndex() const { return control_ ? control_->Tag() : 0; }
    int GetImageListCount() const { return images_ ? static_cast<int>(images_->entries.size()) : 0; }
    // The image shown; empty for none.
    const std::string& ShownImage() const { return shownImage_; }

private:
    const LumakImageList* images_ = nullptr;
    std::string shownImage_;
};

class LumakNativeButton : public LumakImageListControl {
public:
    void Highlight(bool highlighted) { highlighted_ = control_ && highlighted; }
    bool IsHighlighted() const { return highlighted_; }
    // A null title changes nothing.
    void SetTitle(const char* title);

private:
    bool highlighted_ = false;
};

class LumakNativeTextField : public LumakTextFieldWrapper {
public:
    // A null text changes nothing.
    void StringValue(const char* text);
    // Empty when unbound.
    std::string StringValue() const { return control_ ? control_->Text() : std::string(); }
    // A field with a formatter takes the number itself; others show it by the display rule.
    void FloatValue(float value);
    float FloatValue() const { return LumakTextFieldWrapper::FloatValue(); }
    // Puts the caret there with nothing selected; answers where the selection starts.
    void InsertionPoint(long position);
    long InsertionPoint() const { return control_ ? control_->InsertionPoint() : 0; }
};

class LumakNativeToolbarButton : public LumakControlWrapper {
public:
    void Selected(bool selected);
    bool Selected() const { return selected_; }
    void Show(bool shown);
    bool Show() const { return control_ && !control_->IsHidden(); }

private:
    bool selected_ = false;
};

// A radio button of a group whose one selected button the controller keeps.
class LumakNativeRadioButton : public LumakImageListControl {};

// A text that only the program changes; numbers show by the text fields' display rule.
class LumakNativeLabel : public LumakNativeTextField {
public:
    using LumakNativeTextField::StringValue;
    void StringValue(const std::string& text) { StringValue(text.c_str()); }
    void SetHidden(bool hidden);
    bool IsHidden() const { return control_ && control_->IsHidden(); }
};

// A view showing one picture, decoded from the bytes of an image file.
class LumakNativeImageView : public LumakControlWrapper {
public:
    void Show();
    void Hide();
    bool IsHidden() const { return control_ && control_->IsHidden(); }
    // Data bytes a picture can be decoded from; anything else (null, not data, undecodable)
    // changes nothing.
    void SetImageWithData(const plat::Plist& data);
    // The picture decoded from data bytes; an empty image for anything else.
    static plat::RasterImage DecodedImage(const plat::Plist& data);
};
