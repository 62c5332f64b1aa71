#pragma once
// Renders a preset's preview image as the dialog makes it on Apply: the effect of the model's
// settings drawn by the dialog's preview on a headless OpenGL pane, over a photograph.

#include <memory>
#include <string>

#include "platform/RasterImage.h"

class KVMainDialogModel;

class SamplePreview {
public:
    // Opens the filter bundle (its grain texture) and reads the photograph; null with a worded
    // error when either fails.
    static std::unique_ptr<SamplePreview> Open(const std::string& photograph, const std::string& filterBundle,
                                               std::string& error);

    // Stores the preset of the configured model with the preview of its effect; 0 or the writer's
    // or the render's error.
    int StorePreset(KVMainDialogModel& model, std::string& bytes, const char* author, const char* description) const;

private:
    explicit SamplePreview(plat::RasterImage photograph) : photograph_(std::move(photograph)) {}

    plat::RasterImage photograph_;
};
