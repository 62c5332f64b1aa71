/*
 * Reads the images an editing session needs from the host on first request and keeps them: the
 * original, its selection mask, and the merged visible layers above and below the target.
 * GetSelectionMask builds on GetOriginalImage; GetSurroundingLayers collects layer IDs, then reads
 * both stacks in a temporary duplicate of the document. Caches handed out stay the model's: no
 * count is raised for the caller, and the destructor releases those still held.
 */
#include "hostbridge/LumakModel.h"

#include <cstring>
#include <new>
#include <vector>

#include "hostbridge/LumakPSImageIO.h"
#include "hostbridge/PSActionsDocumentFiles.h"
#include "hostbridge/PSActionsDocuments.h"
#include "hostbridge/PSActionsImage.h"
#include "hostbridge/PSActionsLayerCreation.h"
#include "hostbridge/PSActionsLayerProperties.h"
#include "shared/LumakErrors.h"
#include "shared/LumakPSImageCache.h"
#include "shared/LumakResultCodes.h"

namespace {

constexpr int kGrayscaleMode = 1;
constexpr char kTemporaryLayerName[] = "lumak-temp-layer";

int Logged(int result)
{
    if (result != 0)
        LUMAK_LOG_ERROR(result);
    return result;
}

// A new cache, or null when it cannot be had.
LumakPSImageCache* NewCache(int id, bool withColour)
{
    try {
        return new LumakPSImageCache(id, withColour);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The visible layers below and above the target, in index order; groups never count.
struct LayerLists {
    std::vector<int> below;
    std::vector<int> above;
};

int CollectVisibleLayers(int count, int targetID, LayerLists& lists)
{
    bool aboveTarget = false;
    // Index 0 stands for the background layer, so the loop runs through count itself: a count of 3
    // visits 0, 1, 2 and 3. With visible layers 2, 7 and 9 and target 7, below becomes {2} and
    // above {9}.
    for (int index = 0; index <= count; ++index) {
        int id = 0;
        if (const int result = GetLayerID(index, id)) {
            if (index == 0)
                continue; // no background layer
            return Logged(result);
        }
        unsigned char visible = 0;
        if (const int result = GetLayerVisible(visible, id))
            return Logged(result);
        if (!visible)
            continue;
        // The target goes into neither list; it only switches where later layers are put.
        if (id == targetID) {
            aboveTarget = true;
            continue;
        }
        unsigned char isGroup = 0;
        GetLayerIsGroup(isGroup, id);
        if (isGroup)
            continue;
        (aboveTarget ? lists.above : lists.below).push_back(id);
    }
    return 0;
}

} // namespace

LumakModel::LumakModel(FilterRecord* record) : filterRecord(record) {}

void LumakModel::clearAll()
{
    scene = LumakScene();
    tool = kDefaultTool;
    zoomStop = kDefaultZoomStop;
    imageMode = 0;
    viewMode = kDefaultViewMode;
    haveSurroundingLayers = false;
    originalImage = nullptr;
    selectionMask = nullptr;
    layerAbove = nullptr;
    layerBelow = nullptr;
    filterRecord = nullptr;
}

LumakModel::~LumakModel()
{
    LumakPSImageCache::Release(originalImage);
    LumakPSImageCache::Release(selectionMask);
    LumakPSImageCache::Release(layerAbove);
    LumakPSImageCache::Release(layerBelow);
}

void LumakModel::Init(long width, long height, int mode)
{
    scene.magX = 1.0f;
    scene.magY = 1.0f;
    scene.width = static_cast<float>(width);
    scene.height = static_cast<float>(height);
    imageMode = mode;
}

// Resets the tool, zoom and view choices only; images, scene and record stay.
void LumakModel::FactoryDefaults()
{
    tool = kDefaultTool;
    zoomStop = kDefaultZoomStop;
    viewMode = kDefaultViewMode;
}

void LumakModel::Copy(LumakModel* other)
{
    if (!other)
        return;
    haveSurroundingLayers = other->haveSurroundingLayers;
    filterRecord = other->filterRecord;
}

int LumakModel::SetSurroundingLayers(LumakPSImageCache* above, LumakPSImageCache* below)
{
    // New references are counted before the old ones are released, so passing in a cache the model
    // already holds cannot free it in between.
    if (above)
        ++above->refCount;
    if (below)
        ++below->refCount;
    LumakPSImageCache::Release(layerAbove);
    LumakPSImageCache::Release(layerBelow);
    layerAbove = above;
    layerBelow = below;
    // Marks the pair as known even when both are null, so GetSurroundingLayers returns it without
    // reading the document.
    haveSurroundingLayers = true;
    return 0;
}

int LumakModel::GetOriginalImage(LumakPSImageCache*& image)
{
    image = nullptr;
    if (!originalImage) {
        originalImage = NewCache(0, true);
        if (!originalImage)
            return Logged(kLumakErrOutOfMemory);
        if (const int result = LumakPSImageIO::GetImageFromPS(originalImage, filterRecord)) {
            // An unfilled image must not be handed out later as if it had been read.
            LumakPSImageCache::Release(originalImage);
            return Logged(result);
        }
    }
    image = originalImage;
    return 0;
}

int LumakModel::GetSelectionMask(LumakPSImageCache*& mask)
{
    mask = nullptr;
    if (!selectionMask) {
        LumakPSImageCache* image = nullptr;
        if (const int result = GetOriginalImage(image))
            return Logged(result);
        // No selection is a success with a null mask, so callers must test the pointer as well as
        // the result.
        if (!image->GetMask(0))
            return 0;
        LumakPSImageCache* made = NewCache(-1, false);
        if (!made)
            return Logged(kLumakErrOutOfMemory);
        // The mask becomes the single grayscale plane of a new cache, which has no extra channel
        // and no masks of its own.
        if (const int result = made->Create(kGrayscaleMode, image->width, image->height, 1, 1, 0, 0, 0)) {
            LumakPSImageCache::Release(made);
            return Logged(result);
        }
        for (int row = 0; row < image->height; ++row)
            std::memcpy(made->GetData(row), image->GetMask(row), static_cast<size_t>(image->width));
        // Stored only once filled, so after a failure the next call starts again.
        selectionMask = made;
    }
    mask = selectionMask;
    return 0;
}

namespace {

// Selects the layers, leaves the target out, merges two or more and reads the result into a new
// cache.
int ReadMergedLayers(int targetID, const std::vector<int>& layers, LumakPSImageCache*& image)
{
    // Adds each layer to the current selection, then takes out the target, which must be the
    // selected layer on entry. The merge thus covers just the given layers.
    for (const int id : layers)
        if (const int result = SelectLayer(id, true))
            return Logged(result);
    if (const int result = SelectLayer(targetID, false))
        return Logged(result);
    // One layer is already a single image and is read as it stands; {4, 6} is merged first.
    if (layers.size() >= 2)
        if (const int result = MergeLayers())
            return Logged(result);
    image = NewCache(0, false);
    if (!image)
        return Logged(kLumakErrOutOfMemory);
    // The null record sends the read through the hidden filter's event, which acts on the layer
    // now selected. If it fails, the new cache stays in image for the caller to release.
    return Logged(LumakPSImageIO::GetImageFromPS(image, nullptr));
}

// A new empty layer beside a single layer, so that a merge happens.
int AddTemporaryLayer(std::vector<int>& layers)
{
    if (const int result = NewLayer(kTemporaryLayerName))
        return Logged(result);
    int id = 0;
    // The new layer is found by its name, as NewLayer is asked for no ID here.
    if (const int result = GetLayerID(kTemporaryLayerName, id))
        return Logged(result);
    layers.push_back(id);
    return 0;
}

// The merged layers, read inside a duplicate of the document that is closed again on every path,
// so that the user's document stays as it was. On failure no cache is left.
int ReadSurroundingLayers(int targetID, LayerLists& lists, LumakPSImageCache*& above,
                          LumakPSImageCache*& below)
{
    if (const int result = DuplicateDocument())
        return Logged(result);
    int result = lists.below.empty() ? 0 : ReadMergedLayers(targetID, lists.below, below);
    // Reading the lower stack moved the selection away from the target, so it is set back before
    // the upper layers are added.
    if (result == 0)
        result = Logged(SetTargetLayerID(targetID, true));
    if (result == 0 && !lists.above.empty()) {
        if (lists.above.size() == 1)
            result = AddTemporaryLayer(lists.above);
        if (result == 0)
            result = ReadMergedLayers(targetID, lists.above, above);
    }
    // Runs after failures too. The first error wins; a failed close counts only when the reading
    // went well, and then the caches are dropped as well.
    const int closed = Logged(CloseDocument());
    if (result == 0)
        result = closed;
    if (result != 0) {
        LumakPSImageCache::Release(above);
        LumakPSImageCache::Release(below);
    }
    return result;
}

} // namespace

int LumakModel::GetSurroundingLayers(LumakPSImageCache*& above, LumakPSImageCache*& below)
{
    above = nullptr;
    below = nullptr;
    if (!haveSurroundingLayers) {
        int count = 0;
        if (const int result = GetLayerCount(count))
            return Logged(result);
        int targetID = 0;
        if (const int result = GetTargetLayerID(targetID))
            return Logged(result);
        LayerLists lists;
        if (const int result = CollectVisibleLayers(count, targetID, lists))
            return result;
        LumakPSImageCache* readAbove = nullptr;
        LumakPSImageCache* readBelow = nullptr;
        // With no visible neighbours the document is not duplicated, and both results stay null.
        if (!lists.below.empty() || !lists.above.empty())
            if (const int result = ReadSurroundingLayers(targetID, lists, readAbove, readBelow))
                return result;
        // The old caches are given up only after the whole read has succeeded.
        LumakPSImageCache::Release(layerAbove);
        LumakPSImageCache::Release(layerBelow);
        layerAbove = readAbove;
        layerBelow = readBelow;
        // Keeps a later call from reading again, including when there was nothing to read.
        haveSurroundingLayers = true;
    }
    above = layerAbove;
    below = layerBelow;
    return 0;
}
