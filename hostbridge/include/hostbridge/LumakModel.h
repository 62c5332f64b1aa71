#pragma once
// The document side of a plug-in's model: the scene being viewed, the current tool, zoom stop and
// view mode, the host's image mode, and the images that come from the host (the original image,
// its selection mask, and the merged visible layers above and below the target layer). The images
// are read lazily through the host and owned by the model (one reference each).
//
// Main thread only.

#include <cstdint>

#include "pluginapi/PIFilter.h"
#include "shared/LumakScene.h"

class LumakPSImageCache;

class LumakModel {
public:
    // Every field at its default; `record` is the host's filter record of this run, or null.
    explicit LumakModel(FilterRecord* record);
    LumakModel(const LumakModel&) = delete;
    LumakModel& operator=(const LumakModel&) = delete;

    // Every field back to its default, images and record forgotten WITHOUT releasing them: only
    // for a model that holds none.
    virtual void clearAll();
    // Releases every image the model holds.
    virtual ~LumakModel();
    // Scene magnification 1 and the image's size; the host's image mode.
    virtual void Init(long width, long height, int imageMode);
    // Tool, zoom stop and view mode at their defaults.
    virtual void FactoryDefaults();
    // Takes over whether the surrounding layers are known, and the filter record; nothing else.
    virtual void Copy(LumakModel* other);
    // Keeps a reference on each non-null image, releases the old pair; 0.
    virtual int SetSurroundingLayers(LumakPSImageCache* above, LumakPSImageCache* below);
    // The merged visible layers above and below the target, computed once inside a duplicate of
    // the document (the user's document is left as it was). Null where there is no such layer.
    // The images stay the model's. 0 or the host's failure (logged).
    virtual int GetSurroundingLayers(LumakPSImageCache*& above, LumakPSImageCache*& below);
    // The host's target layer, read on first request. The image stays the model's. 0 or the
    // transfer's failure (logged); after a failure the next request reads again.
    virtual int GetOriginalImage(LumakPSImageCache*& image);
    // The selection of the original image as a grayscale image, or null when it has none. The
    // image stays the model's. 0 or the failure (logged).
    virtual int GetSelectionMask(LumakPSImageCache*& mask);

    static constexpr int32_t kDefaultTool = 1;
    static constexpr int32_t kDefaultZoomStop = 0; // fit
    static constexpr int32_t kDefaultViewMode = 1;

    LumakScene scene;
    int32_t tool = kDefaultTool;
    int32_t zoomStop = kDefaultZoomStop;
    int32_t imageMode = 0;
    int32_t viewMode = kDefaultViewMode;
    bool haveSurroundingLayers = false;
    LumakPSImageCache* originalImage = nullptr;
    LumakPSImageCache* selectionMask = nullptr;
    LumakPSImageCache* layerAbove = nullptr;
    LumakPSImageCache* layerBelow = nullptr;
    FilterRecord* filterRecord = nullptr;
};
