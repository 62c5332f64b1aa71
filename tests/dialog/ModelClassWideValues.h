#pragma once
// The model's class-wide values (brush, view and mask options), which outlive every model, put
// back to their defaults between tests.

#include "engine/KVMainDialogModel.h"

inline void ResetClassWideValues()
{
    using M = KVMainDialogModel;
    M::m_bShowAperture = false;
    M::m_bShowPreview = true;
    M::m_bugOpacity = 1.0f;
    M::m_focusBugGridMode = 1;
    M::m_bShowFocusBugInfo = true;
    M::m_brushSize = 100;
    M::m_brushOpacity = 40;
    M::m_brushFeather = 50;
    M::m_maskMode = 0;
    M::m_brushOpacityPressure = false;
    M::m_brushSizePressure = false;
    M::m_hasSelectionMask = false;
    M::m_saveMaskAsAlpha = false;
}
