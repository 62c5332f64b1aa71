/*
 * Extends the basic wrappers to more kinds of controls. Calls are forwarded only when a control is
 * attached, and a null text or title changes nothing. Three classes do more than forward: the
 * image list control looks up an image name by tag, the text field leaves formatting to a control
 * that can do it, and the image view decodes property list data before showing it.
 */
#include "dialog/LumakNativeControls.h"

#include <memory>

#include "platform/ImageSource.h"

void LumakNativeCheckBox::Selected(bool selected)
{
    if (control_)
        control_->SetValue(selected ? 1.0 : 0.0);
}

void LumakNativePopUpButton::SelectedItem(int index)
{
    if (control_)
        control_->Select(index);
}

void LumakNativePopUpButton::SelectItemWithTag(int tag)
{
    if (control_)
        control_->SelectTag(tag);
}

void LumakNativePopUpButton::EnabledItemAtIndex(int index, bool enabled)
{
    if (control_)
        control_->SetItemEnabled(index, enabled);
}

// Changes a title only. Unlike the method of the same name in LumakPopUpButtonWrapper, it does not
// add an item for an index past the end.
void LumakNativePopUpButton::SetItemTextAtIndex(const char* text, int index)
{
    if (control_ && text)
        control_->SetItemTitle(index, text);
}

void LumakNativePopUpButton::InsertItemTextAtIndex(const char* text, int index)
{
    if (control_ && text)
        control_->InsertItem(index, text);
}

void LumakNativePopUpButton::ItemReferenceAtIndex(const void* object, int index)
{
    if (control_)
        control_->SetItemObject(index, object);
}

void LumakImageListControl::Init(ui::Control* control, const LumakImageList* images)
{
    LumakControlWrapper::Init(control);
    // Kept as a pointer, so the list has to live as long as images are looked up in it. Null is
    // allowed and gives empty names.
    images_ = images;
}

void LumakImageListControl::Selected(bool selected)
{
    if (control_)
        control_->SetValue(selected ? 1.0 : 0.0);
}

void LumakNativeButton::SetTitle(const char* title)
{
    if (control_ && title)
        control_->SetText(title);
}

namespace {

// The name of the first image with the tag; empty without a list or such an entry.
std::string ImageWithTag(const LumakImageList* images, int tag)
{
    if (images)
        for (const auto& [entryTag, image] : images->entries)
            if (entryTag == tag)
                return image;
    return {};
}

} // namespace

void LumakImageListControl::SetImageIndex(int tag)
{
    if (!control_)
        return;
    // The tag is set even when the list has no image for it; shownImage_ is then empty rather than
    // left at the previous name.
    control_->SetTag(tag);
    shownImage_ = ImageWithTag(images_, tag);
}

void LumakNativeTextField::StringValue(const char* text)
{
    if (control_ && text)
        control_->SetText(text);
}

void LumakNativeTextField::FloatValue(float value)
{
    // A control that formats numbers gets the plain value. Otherwise the base class writes the
    // text, 2.5 as "2.50", and it also covers the case without a control by doing nothing.
    if (control_ && control_->FormatsNumbers())
        control_->SetValue(value);
    else
        LumakTextFieldWrapper::FloatValue(value);
}

void LumakNativeTextField::InsertionPoint(long position)
{
    if (control_)
        control_->SetInsertionPoint(position);
}

void LumakNativeToolbarButton::Selected(bool selected)
{
    // Remembered even when no control is attached.
    selected_ = selected;
    if (control_)
        control_->SetValue(selected ? 1.0 : 0.0);
}

void LumakNativeToolbarButton::Show(bool shown)
{
    if (control_)
        control_->SetHidden(!shown);
}

void LumakNativeLabel::SetHidden(bool hidden)
{
    if (control_)
        control_->SetHidden(hidden);
}

void LumakNativeImageView::Show()
{
    if (control_)
        control_->SetHidden(false);
}

void LumakNativeImageView::Hide()
{
    if (control_)
        control_->SetHidden(true);
}

void LumakNativeImageView::SetImageWithData(const plat::Plist& data)
{
    if (!control_)
        return;
    // Data that gives no picture leaves the one already shown in place.
    if (const plat::RasterImage picture = DecodedImage(data); !picture.samples.empty())
        control_->SetImage(picture);
}

// Returns an image without samples when the entry is not data, is empty or cannot be opened as an
// image. SetImageWithData relies on that to recognise failure.
plat::RasterImage LumakNativeImageView::DecodedImage(const plat::Plist& data)
{
    if (data.type() != plat::PlistType::Data || data.dataValue().empty())
        return {};
    const std::vector<uint8_t>& bytes = data.dataValue();
    const std::unique_ptr<plat::ImageSource> source = plat::ImageSource::CreateWithData(bytes.data(), bytes.size());
    return source ? source->Raster() : plat::RasterImage();
}
