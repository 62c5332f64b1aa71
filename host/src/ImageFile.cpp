/*
 * Joins a file reference to the ImageIO that holds its decoded content. GetImageInfo does the
 * loading, so it must succeed before ReadImage, GetICCProfile or SaveImage can do their work.
 * Export, preview and WriteImage are refused with an error code.
 */
#include "host/ImageFile.h"

#include "host/HostErrors.h"

ImageFile::ImageFile() = default;

ImageFile::ImageFile(const char* path, uint32_t fileType) : file(path, fileType) {}

ImageFile::ImageFile(const plat::FileRef& ref, uint32_t fileType) : file(ref, fileType) {}

ImageFile::~ImageFile()
{
    io_.Release();
    file.CloseFile();
}

int16_t ImageFile::GetImageInfo(ImageInfo* out)
{
    plat::FileRef ref;
    file.GetFileSpec(ref);
    // Every call loads the file again and drops what io_ held, pixel changes included. On failure
    // info and out keep their old values.
    const int16_t result = io_.LoadImageFile(ref);
    if (result != 0)
        return result;
    io_.GetImageInfo(info);
    if (out)
        *out = info;
    return 0;
}

int16_t ImageFile::ReadImage(void* buffer, int16_t /*flag*/)
{
    return io_.IsLoaded() ? io_.ReadImage(buffer) : kHostErrNoImage;
}

Handle ImageFile::GetICCProfile() const { return io_.IsLoaded() ? io_.GetICCProfile() : nullptr; }

int16_t ImageFile::SetImageInfo(const ImageInfo& newInfo)
{
    // Changes the copy kept here and not the one in io_; the next GetImageInfo overwrites it.
    info = newInfo;
    return 0;
}

int16_t ImageFile::SaveImage(Handle buffer, uint32_t format)
{
    if (!io_.IsLoaded())
        return kHostErrSaveRefused;
    plat::FileRef ref;
    file.GetFileSpec(ref);
    return io_.SaveImage(buffer, format, ref, file.creator, file.fileType);
}

int16_t ImageFile::ExportImage(void* /*window*/, Handle /*buffer*/, uint32_t /*format*/)
{
    return kHostErrSaveRefused;
}

int16_t ImageFile::GetPreviewInfo(ImageInfo* /*out*/) { return kHostErrNoImage; }

int16_t ImageFile::ReadPreview(void* /*buffer*/) { return kHostErrNoImage; }

int16_t ImageFile::WriteImage(const void* /*buffer*/) { return kHostErrNoImage; }
