#pragma once
// Type identifiers of the image formats, and the keys of an image's property dictionary.

namespace plat {

inline constexpr char kImageTypeJPEG[] = "public.jpeg";
inline constexpr char kImageTypeTIFF[] = "public.tiff";
inline constexpr char kImageTypePNG[] = "public.png";
inline constexpr char kImageTypeLayeredDocument[] = "com.adobe.photoshop-image";

// Numbers describing image 0.
inline constexpr char kImagePropertyPixelWidth[] = "PixelWidth";
inline constexpr char kImagePropertyPixelHeight[] = "PixelHeight";
inline constexpr char kImagePropertyDepth[] = "Depth";           // bits per sample
inline constexpr char kImagePropertyColorModel[] = "ColorModel"; // a kImageColorModel... string
inline constexpr char kImagePropertyHasAlpha[] = "HasAlpha";
inline constexpr char kImagePropertyDPIWidth[] = "DPIWidth";     // only when the file states one
inline constexpr char kImagePropertyDPIHeight[] = "DPIHeight";
inline constexpr char kImagePropertyProfileSize[] = "ProfileSize"; // bytes of the ICC profile

// Options of an encoding, read from the properties handed to EncodeImage; without them a JPEG is
// written at quality 0.92 and a TIFF with LZW compression.
inline constexpr char kImageDestinationLossyCompressionQuality[] = "LossyCompressionQuality"; // 0..1
inline constexpr char kImageDestinationTIFFCompression[] = "TIFFCompression"; // a kImageTIFFCompression...
inline constexpr int kImageTIFFCompressionNone = 1; // the TIFF tag's own numbers
inline constexpr int kImageTIFFCompressionLZW = 5;
// True when the pixels are no longer those the metadata came with: the Exif thumbnail, which
// would still show the old picture, is left out; the rest of the metadata is kept.
inline constexpr char kImageDestinationPixelsChanged[] = "PixelsChanged";
// An array of strings: the names of the extra channels, in order; a layered document keeps them.
inline constexpr char kImageDestinationChannelNames[] = "ChannelNames";

inline constexpr char kImageColorModelGray[] = "Gray";
inline constexpr char kImageColorModelRGB[] = "RGB";
inline constexpr char kImageColorModelCMYK[] = "CMYK";
inline constexpr char kImageColorModelLab[] = "Lab";
inline constexpr char kImageColorModelOther[] = "Other";

// Metadata dictionaries: numbers and texts of the file's metadata by tag name. Encoding writes
// every entry that differs from the file's own value; everything else of the metadata travels
// unchanged in kImagePropertyMetadata.
inline constexpr char kImagePropertyExifDictionary[] = "{Exif}";  // the Exif sub-directory
inline constexpr char kImagePropertyTIFFDictionary[] = "{TIFF}";  // the main directory
inline constexpr char kImagePropertyIPTCDictionary[] = "{IPTC}";  // application records
inline constexpr char kImagePropertyXMPDictionary[] = "{XMP}";    // "prefix.Name" text values
inline constexpr char kImagePropertyMetadata[] = "{Metadata}";    // the whole metadata, opaque

inline constexpr char kImagePropertyExifPixelXDimension[] = "PixelXDimension";
inline constexpr char kImagePropertyExifPixelYDimension[] = "PixelYDimension";
inline constexpr char kImagePropertyTIFFResolutionUnit[] = "ResolutionUnit";
inline constexpr char kImagePropertyTIFFXResolution[] = "XResolution";
inline constexpr char kImagePropertyTIFFYResolution[] = "YResolution";

} // namespace plat
