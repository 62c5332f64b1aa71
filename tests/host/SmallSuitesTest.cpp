// The property, progress, UI hooks and SP suites of the host.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "host/PSEntryPoint.h"
#include "host/PSPlugin.h"
#include "host/PluginSuites.h"
#include "host/ProgressSuite.h"
#include "host/PropertySuite.h"
#include "host/UIHooksSuite.h"
#include "host/ZStringSuite.h"
#include "pluginapi/PIResultCodes.h"
#include "support/TestFiles.h"

namespace {

// A refused request answers 1 and must leave both outputs alone. That is why the simple value is
// set back to -1 before the refusals and compared after them.
TEST(PropertySuiteTest, OnlyTheHostVersionIsKnown)
{
    intptr_t simple = -1;
    Handle complex = nullptr;
    EXPECT_EQ(gPropertySuite.GetProperty(PIFourCC("8BIM"), PIFourCC("vers"), 0, &simple, &complex), 0);
    EXPECT_EQ(simple, 0x000A0000);

    simple = -1;
    EXPECT_EQ(gPropertySuite.GetProperty(PIFourCC("8BIM"), PIFourCC("Nmbr"), 0, &simple, &complex), 1);
    EXPECT_EQ(gPropertySuite.GetProperty(PIFourCC("8BIF"), PIFourCC("vers"), 0, &simple, &complex), 1);
    // Even the known property is refused when there is nowhere to put its value.
    EXPECT_EQ(gPropertySuite.GetProperty(PIFourCC("8BIM"), PIFourCC("vers"), 0, nullptr, &complex), 1);
    EXPECT_EQ(simple, -1);
    EXPECT_EQ(complex, nullptr);
    EXPECT_EQ(gPropertySuite.SetProperty(PIFourCC("8BIM"), PIFourCC("vers"), 0, 1, nullptr), 1);
}

// Adds one to the caller's counter and answers ten times the count, so the answer tells which call
// it was: the third gives 30.
int32_t CountingTask(void* data)
{
    return ++*static_cast<int32_t*>(data) * 10;
}

// Throws an int and not a std::exception, so a handler for std::exception alone would let it
// through.
int32_t ThrowingTask(void*)
{
    throw 42;
}

// Each kind of task has to run its function once, before the call returns. The preview task is
// refused without running it, so after six calls the counter stands at 5.
TEST(ProgressSuiteTest, TasksRunAtOnceAndAnswerTheirResult)
{
    const PSProgressSuite1& p = gPSProgressSuite;
    int32_t calls = 0;
    EXPECT_EQ(p.DoProgress("working", CountingTask, &calls), 10);
    EXPECT_EQ(p.DoTask(0.5, CountingTask, &calls), 20);
    EXPECT_EQ(p.DoSegmentTask(1, 2, 3, CountingTask, &calls), 30);
    EXPECT_EQ(p.DoWatchTask(CountingTask, &calls), 40);
    EXPECT_EQ(p.DoSuspendedWatchTask(CountingTask, &calls), 50);
    EXPECT_EQ(p.DoPreviewTask("preview", CountingTask, &calls), kSPUnimplementedError);
    EXPECT_EQ(calls, 5);

    EXPECT_EQ(p.DoTask(1, nullptr, &calls), kSPBadParameterError);
    EXPECT_EQ(p.DoTask(1, ThrowingTask, nullptr), -1) << "an exception stops at the host";
    EXPECT_FALSE(p.TestAbort());
    p.ChangeProgressText("text");
    p.ContinueWatchCursor();
    p.UpdateProgress(1, 2);
}

// An entry on the process-wide list, as loading a bundle makes it; removed again at the end.
class PluginEntryTest : public ::testing::Test {
protected:
    // The list holds a copy of the local entry, so the reference is made from the element on the
    // list; one to the local would dangle once the constructor returns.
    PluginEntryTest()
    {
        PSEntryPoint entry(&plugin);
        entry.kind = kPSFilterKind;
        entry.name = "Probe Name";
        entry.entryName = "FilterPluginMain";
        PSEntryPoint::sEntryPointList.push_back(entry);
        ref = PluginRefOf(&PSEntryPoint::sEntryPointList.back());
    }

    // Declared before the plug-in, which is constructed from this path.
    const std::string folder = kvtest::MakeTempDir("Probe.plugin");
    PSPlugin plugin{folder.c_str()}; // not a bundle, but its path resolves
    SPPluginRef ref = nullptr;
    PSEntryPoint stray; // never on the list
};

TEST_F(PluginEntryTest, PluginNameIsTheEntrysName)
{
    ASZString name = nullptr;
    ASSERT_EQ(gPIUIHooksSuite.GetPluginName(ref, &name), 0);
    EXPECT_EQ(name->text, "Probe Name");
    gASZStringSuite.Release(name);

    // A null reference and one to an entry that is not on the list get the same refusal, and the
    // name stays null, so there is nothing to release. The cast gives both elements of the list
    // one type.
    for (SPPluginRef refused : {static_cast<SPPluginRef>(nullptr), PluginRefOf(&stray)}) {
        name = nullptr;
        EXPECT_EQ(gPIUIHooksSuite.GetPluginName(refused, &name), kSPBadParameterError);
        EXPECT_EQ(name, nullptr);
    }
    EXPECT_EQ(gPIUIHooksSuite.GetPluginName(ref, nullptr), kSPBadParameterError);
}

// These hooks exist so that the table has no empty slots to call into: null arguments are
// accepted, and the answers are fixed ones such as a tick count of 0.
TEST_F(PluginEntryTest, TheOtherUIHooksHaveNothingToOffer)
{
    const PSUIHooksSuite1& ui = gPIUIHooksSuite;
    ui.ProcessEvent(nullptr);
    EXPECT_EQ(ui.DisplayPixels(nullptr, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(ui.Progress(1, 2), kSPUnimplementedError);
    EXPECT_FALSE(ui.TestAbort());
    EXPECT_EQ(ui.MainAppWindow(), nullptr);
    EXPECT_EQ(ui.HostSetCursor(1), 0);
    EXPECT_EQ(ui.HostTickCount(), 0u);
}

TEST_F(PluginEntryTest, TheFileSpecificationIsTheBundlesPath)
{
    SPFileSpecification spec;
    // Filling the record first means the path compares equal only if the call also writes its
    // terminating zero.
    std::memset(&spec, '#', sizeof(spec));
    ASSERT_EQ(PSPlugin::gSPPluginsSuite.GetPluginFileSpecification(ref, &spec), 0);
    EXPECT_EQ(std::string(spec.path), plugin.GetFileSpec().path());

    EXPECT_EQ(PSPlugin::gSPPluginsSuite.GetPluginFileSpecification(nullptr, &spec), kSPBadParameterError);
    EXPECT_EQ(PSPlugin::gSPPluginsSuite.GetPluginFileSpecification(PluginRefOf(&stray), &spec), kSPBadParameterError);
    EXPECT_EQ(PSPlugin::gSPPluginsSuite.GetPluginFileSpecification(ref, nullptr), kSPBadParameterError);
}

TEST_F(PluginEntryTest, AccessIsThePluginAndItsInformationIsZero)
{
    SPAccessRef access = nullptr;
    ASSERT_EQ(PSPlugin::gSPAccessSuite.GetPluginAccess(ref, &access), 0);
    // The access reference is the plug-in's own address under another type, not a separate object
    // that would have to be released.
    EXPECT_EQ(reinterpret_cast<PSPlugin*>(access), &plugin);
    EXPECT_EQ(PSPlugin::gSPAccessSuite.GetPluginAccess(PluginRefOf(&stray), &access), kSPBadParameterError);

    SPAccessInfo info;
    // The bytes start as 0xEE, so zeros afterwards can only come from the call.
    std::memset(&info, 0xEE, sizeof(info));
    EXPECT_EQ(PSPlugin::gSPAccessSuite.GetAccessInfo(access, &info), 0);
    for (uint8_t byte : info.platformInfo)
        EXPECT_EQ(byte, 0);
    EXPECT_EQ(PSPlugin::gSPAccessSuite.GetAccessInfo(access, nullptr), kSPBadParameterError);
}

} // namespace
