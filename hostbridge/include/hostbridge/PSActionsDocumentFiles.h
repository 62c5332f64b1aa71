#pragma once
// Host-scripting members that chain several document events: saving a copy, duplicating with the
// selection, resizing with the selection. Results as every member of the library
// (PSActionsShared.h).

#include <cstdint>

// The alpha channel in which the selection is parked while a document is duplicated or resized.
extern const char* const kTempChannelName;

// Save formats with options of their own (any other code is sent with no options; 0 is the
// document's own format).
inline constexpr unsigned int kSaveFormatLayered = 0x50687433; // 'Pht3'
inline constexpr unsigned int kSaveFormatTIFF = 0x54494646;    // 'TIFF'
inline constexpr unsigned int kSaveFormatJPEG = 0x4A504547;    // 'JPEG'
// Flags that leave the layer and profile choices to the host.
inline constexpr unsigned int kSaveFlagsHostDefault = 0xFFFFFFFF;

// Writes a copy of the target document to `path` (its folder must exist). `option` is the LZW bit
// (bit 0) of a TIFF save or the quality of a JPEG save; `flags` bit 1 keeps the layers and bit 0
// embeds the profile. A JPEG save first converts the open document to 8 bits per channel.
int32_t SaveDocument(const char* path, unsigned int format, unsigned int option, unsigned int flags);

// Duplicates the target document with its selection and leaves the duplicate the target.
int32_t DuplicateDocument();

// Resizes the target document in pixels and pixels per inch, keeping its selection.
int32_t ResizeDocument(int width, int height, double resolution);
