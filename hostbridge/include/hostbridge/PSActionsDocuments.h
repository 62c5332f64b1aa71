#pragma once
// Host-scripting members on the host's documents: property reads of the target document (or of a
// document by index) and the single-step document events. Results as every member of the library
// (PSActionsShared.h); an out-parameter is written only once its value was read, except those
// said to be set first.

#include <cstdint>
#include <string>


int32_t GetImageDepth(int& depth);
int32_t GetIsDirty(unsigned char& dirty);
int32_t GetDocumentHasSelection(unsigned char& hasSelection);
// At most 255 characters.
int32_t GetDocumentFormat(std::string& format);
// `id` is set to -1 first.
int32_t GetCurrentDocumentID(int& id);
int32_t GetDocumentID(int index, int& id);
// `count` is set to 0 first.
int32_t GetDocumentCount(int& count);
int32_t GetDocumentPath(std::string& path);
// One bit, 1 << the plug-in interface's image mode, naming mode and depth together; set to 0
// first and left 0 for modes and depths without a bit.
int32_t GetDocumentMode(unsigned int& mode);
// Width and height in pixels (rounded), resolution in pixels per inch; -1 for units other than
// pixels or points, or a resolution not in pixels per inch.
int32_t GetDocumentSize(int& width, int& height, double& resolution);

// Closes the target document without saving.
int32_t CloseDocument();
// Converts the target document to `depth` bits per channel.
int32_t SetImageDepth(int depth);
int32_t SetCurrentDocumentID(int id);
// Width and height in pixels (sent as points at 72 pixels per inch); the mode is a class code and
// the fill an enumeration value of the host.
int32_t NewDocument(int width, int height, int depth, unsigned int modeClass, unsigned int fill);
// -1 when the host opens no new document (the file is already open, for instance).
int32_t OpenDocument(const char* path);
