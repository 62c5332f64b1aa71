#pragma once
// The plug-in host emulated for one image file: the file is presented as a document with one
// background layer, filter entries run through their selectors on a filter record built for it,
// automation entries through their Reload, Do It and Unload messages, and the events plug-ins
// play are carried out here or handed to the loaded entry with that event ID. The most recently
// constructed emulator is the current one, which every callback of the record and the suites
// addresses. Main thread only.
//
// The pixel services of the record (abort test, progress, display, colour services, channel
// ports and the progress panel) live in PSEmulatorPixels.cpp; the selection modules a test host
// runs in PSEmulatorSelection.cpp.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ImageInfo.h"
#include "host/PSEventHost.h"
#include "host/TestHost.h"
#include "platform/FileRef.h"
#include "pluginapi/PIActions.h"
#include "pluginapi/PIFilter.h"
#include "pluginapi/PISelection.h"
#include "pluginapi/SPBasic.h"

class ImageFile;
class PSEntryPoint;

class PSEmulator : public PSEventHost {
public:
    // Planes the document and its channel descriptions offer at most.
    static constexpr int kMaxPlanes = 4;

    // A request of the filter record: inRect with inLoPlane and inHiPlane, or the out ones.
    struct BoundsRec {
        Rect16 rect;
        int16_t loPlane;
        int16_t hiPlane;
    };

    // One image of the host: an area and plane range held as interleaved samples in a handle.
    // The sample of plane p of pixel (row, column) lies at (row - top) * rowBytes +
    // (column - left) * columnStep + (p - lowPlane) * bytesPerSample after the optional header.
    class ImageRec {
    public:
        static constexpr int64_t kTiffHeaderSize = 312;

        ImageRec() = default;
        ~ImageRec();
        ImageRec(const ImageRec&) = delete;
        ImageRec& operator=(const ImageRec&) = delete;

        // Takes the geometry of the image (and writes the header from it when the record has
        // one); a failed allocation throws its 16-bit code.
        ImageRec& operator=(const ImageInfo& info);
        // Takes a request of the plug-in at the record's current bytes per sample.
        ImageRec& operator=(const BoundsRec& request);

        // (Re)sizes the buffer to the geometry; the first bytes survive a resize. An empty area
        // leaves no buffer. Throws memFullErr (or the resize's code) when memory runs short.
        void AllocateBuffer();
        void DisposeBuffer();
        // The first pixel (after the header), null without a buffer.
        uint8_t* LockBuffer();
        void UnlockBuffer();
        // Pixel bytes, header not counted.
        int64_t GetBufferSize() const;
        int64_t Rows() const { return bounds.bottom - bounds.top; }
        int64_t Columns() const { return bounds.right - bounds.left; }
        bool IsEmpty() const { return Rows() <= 0 || Columns() <= 0; }
        // 16-bit samples from the host's 0..32768 back to the file's 0..65535.
        void Convert8000toFFFF();
        static void Convert8000toFFFF(uint8_t* samples, int64_t size);
        // The other way, as a load does.
        void ConvertFFFFto8000();

        Rect16 bounds{};
        int32_t lowPlane = 0;
        int32_t highPlane = 0;
        int32_t bytesPerSample = 0;
        int64_t columnStep = 0;
        int64_t rowBytes = 0;
        int64_t bufferSize = 0;
        Fixed samplingRate = 0;
        int16_t padding = plugInDoesNotWantPadding;
        bool tiffHeader = false;
        Handle buffer = nullptr;
    };

    // What a channel port names: a plane of an image record. Handed out as PIChannelPort.
    struct ChannelPort {
        ImageRec* image = nullptr;
        int32_t plane = 0;
    };
    static PIChannelPort ToPort(ChannelPort* port) { return reinterpret_cast<PIChannelPort>(port); }
    static ChannelPort* FromPort(PIChannelPort port) { return reinterpret_cast<ChannelPort*>(port); }

    explicit PSEmulator(void* platformData = nullptr, TestHost testHost = {});
    ~PSEmulator() override;

    static PSEmulator* sCurrentEmulator;

    // Loads the image file and builds the filter record: 0, 17404 for a mode the host does not
    // take, 19005 for a missing file, 130 when memory runs short, else 17401.
    int16_t LoadFile(const plat::FileRef& reference, uint32_t type, uint32_t creator);
    // Loads a document with no file behind it (a test host only): the interleaved pixels of
    // `info`'s geometry, 16-bit samples at 0..65535, 32-bit ones as floats (modes 16 and 17).
    // Codes as LoadFile; 17400 when the host is not a test host with in-memory documents.
    int16_t LoadPixels(const ImageInfo& info, const void* pixels, int64_t size);
    // Replaces the mask plane of a test host with selection or layer mask: one sample per pixel
    // at the document's bytes per sample (16-bit ones at 0..32768). 0, or paramErr for a size
    // that does not fit or a host without the plane.
    int16_t SetMaskPlane(const std::vector<uint8_t>& samples);
    // Commits the last output and rewrites the file; a document without a file only commits.
    int16_t Save();
    // The document's pixels as a save writes them (16-bit samples at 0..65535), without header.
    std::vector<uint8_t> DocumentPixels();

    int32_t CallAutomationPlugin(const PSEntryPoint* entry, PIActionDescriptor* result,
                                 PIActionDescriptor descriptor, int32_t playMode);
    int16_t CallFilterPlugin(const PSEntryPoint* entry, PIActionDescriptor* result,
                             PIActionDescriptor descriptor, int32_t playMode);
    // A selection module (a test host's): Execute with selection parameters whose new channel is
    // a blank 8-bit plane of the document's size. When the module answers 0 and wrote through the
    // new channel, that plane becomes the selection; else the selection stays as it was. Answers
    // the module's result; a result slot receives the descriptor left in the parameters, as for
    // a filter.
    int16_t CallSelectionPlugin(const PSEntryPoint* entry, PIActionDescriptor* result,
                                PIActionDescriptor descriptor, int32_t playMode);
    // The selection the last successful selection module made: one byte per pixel of the
    // document, row by row; empty before one ran, and again after a crop or an image size.
    const std::vector<uint8_t>& SelectionPlane() const { return selection_; }
    // '8BFM' runs the filter, '8LIZ' the automation, '8BSM' the selection module of a test host
    // that runs them; other kinds answer 1.
    int32_t CallEntryPoint(const PSEntryPoint* entry, PIActionDescriptor* result,
                           PIActionDescriptor descriptor, int32_t playMode);

    // PSEventHost
    int16_t PlayEvent(PIActionDescriptor* result, DescriptorEventID eventID,
                      PIActionDescriptor descriptor, int32_t playMode) override;
    const ImageInfo& DocumentImageInfo() const override { return imageInfo; }
    std::optional<std::string> DocumentTitle() const override;
    // The test host's name when it gives one.
    std::string HostName() const override;

    // The filter record's advance-state procedure: InAdvance of the current emulator.
    static OSErr AdvanceState();
    OSErr InAdvance();
    static void CopyData(ImageRec& from, ImageRec& to);

    const FilterRecord& GetFilterRecord() const { return filterRecord; }
    const TestHost& GetTestHost() const { return testHost_; }
    // Every event played while the test host keeps a log.
    const std::vector<TestHost::PlayedEvent>& EventLog() const { return eventLog_; }

    // ---- Pixel services (PSEmulatorPixels.cpp) ----
    static PIBoolean TestAbort();
    static void UpdateProgress(int32_t done, int32_t total);
    static OSErr DisplayPixels(const PSPixelMap* source, const VRect* sourceRect,
                               int32_t destinationRow, int32_t destinationColumn,
                               void* platformContext);
    static OSErr ColorServices(ColorServicesInfo* info);
    static OSErr ConvertColorSpace(ColorServicesInfo& info);
    // Closes the progress panel and ends its modal session; called at the end of every plug-in
    // call, whatever its result.
    static void EndProgress();
    static OSErr ReadPixels(PIChannelPort port, const PSScaling* scaling, const VRect* writeRect,
                            const PixelMemoryDesc* destination, VRect* wroteRect);
    static OSErr WriteBasePixels(PIChannelPort port, const VRect* writeRect,
                                 const PixelMemoryDesc* source);
    static OSErr ReadPortForWritePort(PIChannelPort* readPort, PIChannelPort writePort);
    static const ChannelPortProcs sChannelPortProcs;
    // Whether `port` is one this emulator handed out.
    bool OwnsPort(const ChannelPort* port) const;
    // Called after pixels were written through one of its ports.
    void NoteWritten(const ChannelPort* port);

    // ---- The document and the records handed to plug-ins ----
    void* platformWindow = nullptr;
    plat::FileRef fileReference;
    uint32_t fileType = 0;
    uint32_t fileCreator = 0;
    std::unique_ptr<ImageFile> imageFile;
    ImageInfo imageInfo;
    int32_t bytesPerSample = 1;
    Handle iccProfile = nullptr;
    intptr_t pluginData = 0;
    FilterRecord filterRecord{};
    PIDescriptorParameters descriptorParameters{};
    ReadImageDocumentDesc documentInfo{};
    BigDocumentStruct bigDocument{};
    BufferProcs bufferProcs{};
    HandleProcs handleProcs{};
    ImageRec sourceImage;
    ImageRec documentImage;
    ImageRec inputBuffer;
    ImageRec outputBuffer;
    ImageRec maskImage;  // a test host's selection or layer mask plane
    ImageRec maskBuffer;
    ReadChannelDesc channelDescriptions[kMaxPlanes]{};
    ReadChannelDesc layerMaskDescription{};
    // The document's name (UTF-8) that a test host offering the property procedures answers as
    // its Unicode name; empty is not answered.
    std::string documentName;
    ChannelPort layerMaskPort{};
    ChannelPort readPorts[kMaxPlanes]{};
    ChannelPort writePorts[kMaxPlanes]{};
    ImageRec newSelectionImage;  // the selection a selection module is writing
    ChannelPort newSelectionPort{};
    ReadChannelDesc newSelectionDescription{};
    PISelectionParams selectionParams{};
    PIDescriptorParameters selectionDescriptorParameters{};

private:
    // The load's steps after the image's description is known; `readPixels` fills the source
    // buffer and answers 0 or a code.
    int16_t LoadDocument(const std::function<int16_t(uint8_t*)>& readPixels);
    void SettleBytesPerSample(bool inMemory);
    void BuildFilterRecord();
    void FillImageGeometry();
    void FillChannelDescriptions();
    void SetFilterColors();
    bool HasMaskPlane() const { return testHost_.selectionMask || testHost_.layerMask; }
    ImageInfo MaskInfo(const ImageInfo& info) const;
    int16_t FilterCase() const;
    void PublishTransparency();
    void SelectEverything();
    bool StartFilter(const PSEntryPoint& entry, int16_t& startResult);
    void ContinueFilter(const PSEntryPoint& entry, int16_t& startResult);
    int16_t FinishFilter(const PSEntryPoint& entry);
    bool FilterHasWork() const;
    // The descriptor given to a plug-in call, as a handle in the descriptor parameters; and after
    // the call, the descriptor the plug-in left there copied to the result slot.
    static PIDescriptorHandle HandOverDescriptor(PIDescriptorParameters& parameters,
                                                 PIActionDescriptor descriptor, int32_t playMode);
    static void TakeBackDescriptor(PIDescriptorParameters& parameters, PIDescriptorHandle given,
                                   PIActionDescriptor* result);
    void PrepareNewSelection();
    // `info`'s geometry as one plane of `bytes` bytes per sample.
    static ImageInfo PlaneInfo(const ImageInfo& info, int32_t bytes);
    void CallSelector(const PSEntryPoint& entry, int16_t selector, int16_t& result);
    void FillBuffer(ImageRec& buffer, ImageRec& from, const BoundsRec& request,
                    Fixed rate, int16_t padding);
    int16_t PlayEventCrop(PIActionDescriptor descriptor);
    int16_t PlayEventImageSize(PIActionDescriptor descriptor);
    void ResizeDocument(const Rect16& kept, const ImageInfo& newInfo);
    int16_t AnswerUnplayedEvent(DescriptorEventID eventID);
    void LogEvent(DescriptorEventID eventID, int16_t result, bool answered);

    void* platformData_ = nullptr;
    TestHost testHost_;
    std::vector<TestHost::PlayedEvent> eventLog_;
    std::vector<uint8_t> selection_;
    bool newSelectionWritten_ = false;
    int filterDepth_ = 0;
};
