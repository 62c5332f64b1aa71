// The window layer's rules, run once headless and once on real Qt widgets under an X server: the
// same scripts of gestures must give the same actions on both backends.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <climits>
#include <map>
#include <string>

#include "DialogTestSupport.h"
#include "support/TestFiles.h"
#include "platform/ModalSessionDepth.h"
#include "ui/Builders.h"
#include "ui/Modal.h"
#include "ui/ModalSession.h"
#include "ui/QtApplication.h"
#include "ui/Timer.h"

// Qt's own test library marks events as coming from the window system this way; only such wheel
// events go on to the parent of a widget that ignores them.
class QSpontaneKeyEvent {
public:
    // QEvent names this class as a friend, which is what gives access to setSpontaneous(). The
    // class must therefore keep exactly this name and stay outside the anonymous namespace.
    static void setSpontaneous(QEvent* event) { event->setSpontaneous(); }
};

namespace {

using ui::ControlKind;

// Counts the actions of every control of a window by outlet name.
struct ActionLog {
    std::map<std::string, int> actions;
    std::map<std::string, int> doubleActions;

    // The callbacks keep a pointer to this log, so the log must stay where it is for as long as
    // the control can fire. A name that never fired reads as 0, because the map creates missing
    // entries with that value.
    void Watch(ui::Control& control)
    {
        control.SetAction([this](ui::Control& c) { ++actions[c.Name()]; });
        control.SetDoubleAction([this](ui::Control& c) { ++doubleActions[c.Name()]; });
    }
};

// A window with one control of each kind, an OK button that ends the session with 1 and a cancel
// action that counts.
class SampleWindow {
public:
    explicit SampleWindow(bool withDefaultButton = false)
    {
        ui::RegisterBuilder("TestSample", [](ui::Window& window) {
            window.SetTitle("Sample");
            window.Add(ControlKind::Button, "button", "Press");
            window.Add(ControlKind::CheckBox, "check", "Check");
            window.Add(ControlKind::PopUp, "popup");
            window.NewRow();
            window.Add(ControlKind::Slider, "slider");
            window.Add(ControlKind::NumberField, "number");
            window.Add(ControlKind::TextField, "text");
            window.NewRow();
            window.Add(ControlKind::List, "list");
            window.Add(ControlKind::Label, "label", "A label");
            window.Add(ControlKind::Button, "ok", "OK");
            return true;
        });
        window = ui::LoadNib("TestSample");
        // The "ok" button is not watched: a control has one action, and this one is needed to end
        // the session.
        for (const char* name : {"button", "check", "popup", "slider", "number", "text", "list"})
            log.Watch(*window->Outlet(name));
        window->Outlet("ok")->SetAction([](ui::Control&) { ui::stopModal(1); });
        if (withDefaultButton)
            window->SetDefaultButton("ok");
        // Cancelling is only counted and does not stop the session, so a script still needs "ok"
        // or the default button to finish.
        window->SetCancelAction([this] { ++cancels; });
        window->SetKeyHandler([this](int key, bool down) { keys.push_back({key, down}); });
    }

    // Sets every control from code, as a controller fills a window.
    void Fill()
    {
        window->Outlet("check")->SetValue(1);
        auto* popUp = window->Outlet("popup");
        for (const char* item : {"Zero", "One", "Two"})
            popUp->AddItem(item);
        popUp->Select(2);
        window->Outlet("slider")->SetRange(0, 10);
        window->Outlet("slider")->SetValue(5);
        window->Outlet("number")->SetText("3");
        window->Outlet("text")->SetText("name");
        auto* list = window->Outlet("list");
        for (const char* item : {"first", "second", "third"})
            list->AddItem(item);
        list->Select(0);
    }

    std::unique_ptr<ui::Window> window;
    ActionLog log;
    int cancels = 0;
    std::vector<std::pair<int, bool>> keys;
};

TEST(WindowLayer, BackendIsTheOneThisBinaryExpects)
{
    EXPECT_EQ(ui::UsesQt(), kvtest::ExpectsQt());
}

TEST(WindowLayer, SetsFromCodeFireNothingAndEachGestureFiresOneAction)
{
    SampleWindow sample;
    sample.Fill();
    kvtest::ScriptedSession session;
    // The pop-up starts at item 2, so choosing 1 is a change and choosing 1 again is not, yet both
    // must fire. A typed field fires once, when Return commits it, and not for each character.
    session.script->Click("button")
        .Click("check")
        .Choose("popup", 1)
        .Choose("popup", 1)
        .SetValue("slider", 6)
        .Type("number", "12")
        .Key("number", ui::kKeyReturn)
        .Type("text", "other")
        .Key("text", ui::kKeyReturn)
        .Choose("list", 1)
        .DoubleClick("list", 2)
        .Inspect([&](ui::Window& window) {
            // Sets from code during the session fire nothing either.
            window.Outlet("popup")->Select(0);
            // Each of these values differs from what the gestures left, so a control that reported
            // changes from code would raise its count. The values are also the ones expected after
            // the session.
            window.Outlet("slider")->SetValue(2);
            window.Outlet("number")->SetText("4");
            window.Outlet("check")->SetValue(0);
            window.Outlet("list")->Select(2);
            EXPECT_TRUE(kvtest::ShownOnScreen(window, "sample-window"));
            // The check box was cleared just above, so this is again a real change from code that
            // must stay silent.
            window.Outlet("check")->SetValue(1);
        })
        .Click("ok");
    EXPECT_EQ(ui::runModal(*sample.window), 1);
    const std::map<std::string, int> once{{"button", 1}, {"check", 1}, {"slider", 1},
                                           {"number", 1}, {"text", 1}};
    for (const auto& [name, count] : once)
        EXPECT_EQ(sample.log.actions[name], count) << name;
    EXPECT_EQ(sample.log.actions["popup"], 2) << "a pop-up item chosen again fires again";
    // Choosing row 1 gives one action and the double click on row 2 gives the other, next to its
    // double action.
    EXPECT_EQ(sample.log.actions["list"], 2) << "the first click of the double click";
    EXPECT_EQ(sample.log.doubleActions["list"], 1);
    EXPECT_EQ(sample.window->Outlet("popup")->SelectedIndex(), 0);
    EXPECT_EQ(sample.window->Outlet("number")->Text(), "4");
    EXPECT_EQ(sample.window->Outlet("text")->Text(), "other");
    EXPECT_EQ(sample.window->Outlet("check")->Value(), 1.0);
}

TEST(WindowLayer, UserValuesReachTheControls)
{
    SampleWindow sample;
    sample.Fill();
    kvtest::ScriptedSession session;
    session.script->Click("check").Choose("popup", 1).SetValue("slider", 4).Type("number", "7.5")
        .Key("number", ui::kKeyReturn).Choose("list", 2).Click("ok");
    ui::runModal(*sample.window);
    // Fill() set the box, so one click clears it.
    EXPECT_EQ(sample.window->Outlet("check")->Value(), 0.0);
    EXPECT_EQ(sample.window->Outlet("popup")->SelectedIndex(), 1);
    EXPECT_DOUBLE_EQ(sample.window->Outlet("slider")->Value(), 4.0);
    EXPECT_EQ(sample.window->Outlet("number")->Text(), "7.5");
    EXPECT_EQ(sample.window->Outlet("list")->SelectedIndex(), 2);
}

TEST(WindowLayer, DisabledAndHiddenControlsTakeNoGesture)
{
    SampleWindow sample;
    sample.Fill();
    sample.window->Outlet("button")->SetEnabled(false);
    sample.window->Outlet("check")->SetHidden(true);
    kvtest::ScriptedSession session;
    // The gestures on the disabled button and the hidden check box do not stop the script; it goes
    // on to "ok", which ends the session.
    session.script->Click("button").Click("check").Click("ok");
    ui::runModal(*sample.window);
    EXPECT_EQ(sample.log.actions["button"], 0);
    EXPECT_EQ(sample.log.actions["check"], 0);
}

TEST(WindowLayer, CloseBoxAndEscapeSendTheCancelActionAndLeaveTheWindowOpen)
{
    SampleWindow sample;
    kvtest::ScriptedSession session;
    // Starts false and is set inside the session, after both gestures, so the expectation also
    // fails if the script never gets that far.
    bool openAfter = false;
    session.script->CloseBox().Key("", ui::kKeyEscape).Inspect([&](ui::Window& window) {
        openAfter = window.IsVisible();
    }).Click("ok");
    EXPECT_EQ(ui::runModal(*sample.window), 1);
    // One for the close box and one for Escape.
    EXPECT_EQ(sample.cancels, 2);
    EXPECT_TRUE(openAfter);
}

TEST(WindowLayer, ReturnCommitsTheFocusedFieldAndThenPressesANamedDefaultButton)
{
    SampleWindow withoutDefault;
    {
        kvtest::ScriptedSession session;
        // The first Return commits the field. The second is sent outside any field and, with no
        // default button named, must do nothing, so the session is still open for the click on
        // "ok".
        session.script->Type("number", "8").Key("number", ui::kKeyReturn).Key("", ui::kKeyReturn).Click("ok");
        EXPECT_EQ(ui::runModal(*withoutDefault.window), 1);
        EXPECT_EQ(withoutDefault.log.actions["number"], 1);
    }
    for (const char* field : {"number", "text"}) {
        SampleWindow withDefault(true);
        kvtest::ScriptedSession session;
        // The script has no click, so a result of 1 can only come from the default button. One
        // Return has to do both: commit the field, then press the button.
        session.script->Type(field, "9").Key(field, ui::kKeyReturn);
        EXPECT_EQ(ui::runModal(*withDefault.window), 1) << "Return in the " << field << " field presses the default button";
        EXPECT_EQ(withDefault.log.actions[field], 1) << "the " << field << " field is committed first";
        EXPECT_EQ(withDefault.window->Outlet(field)->Text(), "9");
    }
    SampleWindow withDefault(true);
    kvtest::ScriptedSession session;
    session.script->Key("", ui::kKeyReturn);
    EXPECT_EQ(ui::runModal(*withDefault.window), 1) << "Return outside a field presses the default button";
}

TEST(WindowLayer, ReleasesOfAutoRepeatedKeysAreDropped)
{
    SampleWindow sample;
    kvtest::ScriptedSession session;
    // Two releases of the same key that differ only in the auto-repeat flag; just the second may
    // reach the key handler.
    session.script->KeyRelease("", 'A', true).KeyRelease("", 'A', false).Click("ok");
    ui::runModal(*sample.window);
    ASSERT_EQ(sample.keys.size(), 1u);
    EXPECT_EQ(sample.keys[0], std::make_pair(int('A'), false));
}

// Three windows, each opening the next from its button; each session ends with its own code.
TEST(WindowLayer, NestedSessionsAnswerTheirOwnCodes)
{
    ui::RegisterBuilder("TestNested", [](ui::Window& window) {
        window.Add(ControlKind::Button, "open", "Open");
        window.Add(ControlKind::Button, "done", "Done");
        return true;
    });
    std::vector<std::unique_ptr<ui::Window>> windows;
    std::vector<int> answers;
    std::vector<int> depths;
    // All the windows are loaded before any action is set, because each "open" action refers to
    // the window of the next level.
    for (int level = 0; level < 3; ++level)
        windows.push_back(ui::LoadNib("TestNested"));
    for (int level = 0; level < 3; ++level) {
        windows[level]->Outlet("done")->SetAction([&depths, level](ui::Control&) {
            // Read before stopModal(), while the session of this window still counts.
            depths.push_back(plat::ModalSessionDepth());
            ui::stopModal(10 + level);
        });
        // The last window has none to open, so its "open" button gets no action.
        if (level < 2) {
            windows[level]->Outlet("open")->SetAction([&, level](ui::Control&) {
                // runModal() returns only when the nested session has ended, so the answers are
                // stored from the innermost outwards.
                answers.push_back(ui::runModal(*windows[level + 1]));
            });
        }
    }
    kvtest::ScriptedSession session;
    // After two clicks on "open" three sessions are running. Each "done" goes to the innermost
    // one, so the codes come as 12, 11, 10 and the depths as 3, 2, 1.
    session.script->Click("open").Click("open").Click("done").Click("done").Click("done");
    answers.push_back(ui::runModal(*windows[0]));
    EXPECT_EQ(answers, (std::vector<int>{12, 11, 10}));
    EXPECT_EQ(depths, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(plat::ModalSessionDepth(), 0);
}

TEST(WindowLayer, ASessionNobodyAnswersNeverWaits)
{
    SampleWindow sample;
    // A script without steps: nothing is left to answer the window, which is the situation under
    // test. Waiting for a gesture here would hang the whole run.
    std::unique_ptr<ui::TestScript> finished = kvtest::MakeScript();
    ui::ScopedTestScript scope(*finished);
    EXPECT_EQ(ui::runModal(*sample.window), ui::kModalAbort) << "no unattended answer: aborted";
    sample.window->SetUnattendedAction([] { ui::stopModal(2); });
    EXPECT_EQ(ui::runModal(*sample.window), 2);
}

TEST(WindowLayer, TimersOfTheModalPanelModeTickOnlyInsideASessionAndNeverBurst)
{
    kvtest::ScriptedSession session;
    int ticks = 0;
    ui::Timer timer(0.5, true, [&] { ++ticks; });
    // Four intervals of 0.5 pass with no session running. The timer is overdue but may not fire,
    // and FireDueTimers() reports that nothing did.
    session.clock.Advance(2.0);
    EXPECT_FALSE(ui::Timer::FireDueTimers());
    EXPECT_EQ(ticks, 0);

    SampleWindow sample;
    std::vector<int> seen;
    session.script->Inspect([&](ui::Window&) { seen.push_back(ticks); })
        .Wait(1.2)
        .Inspect([&](ui::Window&) { seen.push_back(ticks); })
        .Click("ok");
    ui::runModal(*sample.window);
    // Due long before the session: one tick at its start, then one every half second.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 1);
    // The four missed intervals gave a single tick at the start of the session. The wait of 1.2
    // seconds then holds two intervals of 0.5, which makes 3.
    EXPECT_EQ(seen[1], 3);
}

TEST(WindowLayer, ATickMayDisposeItsTimerAndNothingTicksAfterwards)
{
    kvtest::ScriptedSession session;
    int ticks = 0;
    int otherTicks = 0;
    // Declared before it is created so that the callback can refer to it and destroy it.
    std::unique_ptr<ui::Timer> timer;
    timer = std::make_unique<ui::Timer>(0.1, true, [&] {
        ++ticks;
        // Destroys the timer while its own callback is running. Nothing follows this line in the
        // callback, since the captured references may be gone with it.
        timer.reset();
    });
    ui::Timer other(0.1, true, [&] { ++otherTicks; });
    other.Invalidate();
    SampleWindow sample;
    // The wait has room for ten intervals of 0.1, so a timer that survived its disposal or its
    // Invalidate() would be noticed.
    session.script->Wait(1.0).Click("ok");
    ui::runModal(*sample.window);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(otherTicks, 0);
}

TEST(WindowLayer, DefaultModeTimersTickOutsideSessions)
{
    ui::TestClock clock;
    ui::ScopedClock scope(clock);
    int ticks = 0;
    // The mode is what differs from the timers above: in the default mode no modal session is
    // needed for a tick. The answer of FireDueTimers() tells whether something fired.
    ui::Timer timer(0.5, false, [&] { ++ticks; }, ui::TimerMode::Default);
    clock.Advance(0.6);
    EXPECT_TRUE(ui::Timer::FireDueTimers());
    EXPECT_FALSE(ui::Timer::FireDueTimers()) << "a one-shot timer ticks once";
    EXPECT_EQ(ticks, 1);
}

TEST(WindowLayer, BuildersAnswerNullForUnknownOrFailingNibsAndOutlets)
{
    EXPECT_EQ(ui::LoadNib("NoSuchNib"), nullptr);
    // A builder that answers false makes LoadNib() give null, just as an unknown name does.
    ui::RegisterBuilder("TestRefusing", [](ui::Window&) { return false; });
    EXPECT_EQ(ui::LoadNib("TestRefusing"), nullptr);
    SampleWindow sample;
    EXPECT_EQ(sample.window->Outlet("nothing"), nullptr);
    // The failure is set by name and stays until it is cleared. It must be switched off again
    // here, or later tests that build a SampleWindow would get no window.
    ui::SetBuilderFailsForTesting("TestSample", true);
    EXPECT_EQ(ui::LoadNib("TestSample"), nullptr);
    ui::SetBuilderFailsForTesting("TestSample", false);
    EXPECT_NE(ui::LoadNib("TestSample"), nullptr);
}

TEST(WindowLayer, LevelOrderAndOpacity)
{
    SampleWindow sample;
    ui::Window& window = *sample.window;
    window.SetLevel(ui::WindowLevel::Status);
    window.Center();
    window.SetOpacity(0.99);
    window.MakeKeyAndOrderFront();
    EXPECT_TRUE(window.IsVisible());
    EXPECT_TRUE(window.IsKey());
    EXPECT_EQ(window.Level(), ui::WindowLevel::Status);
    EXPECT_DOUBLE_EQ(window.Opacity(), 0.99);
    window.DisplayNow();
    EXPECT_TRUE(kvtest::ShownOnScreen(window, "status-window"));
    window.SetLevel(ui::WindowLevel::Normal);
    // In Qt, changing the flags of a shown window hides it, so a change of level must be checked
    // to leave the window on the screen.
    EXPECT_TRUE(window.IsVisible());
    window.OrderOut();
    EXPECT_FALSE(window.IsVisible());
    // The picture can be saved although the window has just been ordered out, but only where there
    // is a Qt widget to render; headless the call answers false.
    EXPECT_EQ(window.SavePng(kvtest::MakeTempDir("png") + "/window.png"), kvtest::ExpectsQt());
}

// A progress bar shows hundredths of its range's units, or whole units when told, which reach the
// int limit; the control keeps what was set on both backends.
TEST(WindowLayer, AProgressBarCountsInHundredthsOrInWholeUnits)
{
    ui::Window window("TestProgress");
    ui::Control& bar = window.Add(ControlKind::ProgressBar, "bar");
    struct Case {
        bool whole;
        double maximum, value;
        int shownMaximum, shownValue;
    };
    // By default the widget gets a hundred times the value: 0.25 of 1.0 is shown as 25 of 100, and
    // 5 of 10 as 500 of 1000. A maximum of INT_MAX has no room for that factor, so it needs whole
    // units. The last case returns to hundredths after whole units on the same bar, so the switch
    // is tested in both directions.
    const Case cases[] = {
        {false, 1.0, 0.25, 100, 25},
        {true, 1000, 550, 1000, 550},
        {true, INT_MAX, INT_MAX - 1.0, INT_MAX, INT_MAX - 1},
        {false, 10, 5, 1000, 500},
    };
    for (const Case& c : cases) {
        bar.SetRange(0, c.maximum);
        bar.SetValue(c.value);
        // Told last: the widget follows at once.
        bar.SetCountsWholeUnits(c.whole);
        EXPECT_EQ(bar.Maximum(), c.maximum);
        EXPECT_EQ(bar.Value(), c.value);
        // Headless there is no widget and the cast gives null, so only the control's own values
        // are compared. The expectation after the loop makes sure that a Qt run did not skip this
        // part.
        if (auto* widget = qobject_cast<QProgressBar*>(bar.Widget())) {
            EXPECT_EQ(widget->maximum(), c.shownMaximum) << c.maximum;
            EXPECT_EQ(widget->value(), c.shownValue) << c.maximum;
        }
    }
    EXPECT_EQ(bar.Widget() != nullptr, kvtest::ExpectsQt());
}

// The host panel's serviced session counts in the process's depth, and servicing it ticks the
// timers of the modal-panel mode.
TEST(WindowLayer, AServicedHostPanelSessionCountsAndTicksTimers)
{
    if (!kvtest::ExpectsQt())
        GTEST_SKIP() << "a serviced session shows a Qt widget";
    ASSERT_TRUE(ui::UsesQt());
    ui::TestClock clock;
    ui::ScopedClock scope(clock);
    int ticks = 0;
    ui::Timer timer(0.5, true, [&] { ++ticks; });
    QWidget panel;
    {
        ui::ModalSession session(panel);
        EXPECT_EQ(plat::ModalSessionDepth(), 1);
        // Passing the interval of 0.5 is not enough by itself; the tick comes when the session is
        // serviced.
        clock.Advance(0.6);
        session.Service();
        EXPECT_EQ(ticks, 1);
    }
    EXPECT_EQ(plat::ModalSessionDepth(), 0);
    // The timer is due again, but with the session gone the modal-panel mode no longer applies and
    // the count stays at 1.
    clock.Advance(1.0);
    ui::Timer::FireDueTimers();
    EXPECT_EQ(ticks, 1);
}

// A column of settings taller than its scroll area, the pointer over a slider or a pop-up.
class SettingsColumn {
public:
    SettingsColumn()
    {
        ui::RegisterBuilder("TestColumn", [](ui::Window& window) {
            window.SetContentSize(300, 200);
            // Controls added from here to EndInside() become children of the scroll view. The 24
            // rows are far taller than the content height of 200, so there is something to scroll.
            window.BeginInside(window.Add(ControlKind::ScrollView, "column"));
            for (int row = 0; row < 12; ++row) {
                window.Add(ControlKind::Slider, "slider" + std::to_string(row));
                window.NewRow();
                window.Add(ControlKind::PopUp, "popup" + std::to_string(row));
                window.NewRow();
            }
            window.EndInside();
            return true;
        });
        window = ui::LoadNib("TestColumn");
        for (int row = 0; row < 12; ++row) {
            window->Outlet("slider" + std::to_string(row))->SetRange(0, 100);
            // The slider stands in the middle of its range and the pop-up on the middle one of
            // three items, so a turn of the wheel could move either of them in both directions.
            window->Outlet("slider" + std::to_string(row))->SetValue(50);
            for (const char* item : {"Zero", "One", "Two"})
                window->Outlet("popup" + std::to_string(row))->AddItem(item);
            window->Outlet("popup" + std::to_string(row))->Select(1);
        }
        // The window has to be shown and active before a setting can really take the focus.
        window->MakeKeyAndOrderFront();
    }

    QWidget* Widget(const std::string& outlet) const
    {
        // Relies on each widget having its outlet's name as its Qt object name.
        return window->Widget()->findChild<QWidget*>(QString::fromStdString(outlet));
    }
    int ColumnPosition() const
    {
        return window->Widget()->findChild<QScrollArea*>("column")->verticalScrollBar()->value();
    }
    // One notch of the wheel toward the user, over the widget's centre.
    void TurnWheelOver(QWidget* widget) const
    {
        const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
        // Qt counts wheel turns in eighths of a degree, and 120 is one usual notch; the negative
        // sign turns toward the user, which scrolls down.
        QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        // Delivered directly and not posted, so the effects are complete when the call returns.
        // Because the event is marked spontaneous, a setting that ignores it passes it on to the
        // scroll area.
        QApplication::instance()->notify(widget, &wheel);
    }

    std::unique_ptr<ui::Window> window;
};

TEST(WindowLayer, TheWheelChangesOnlyTheSettingThatHasTheFocusAndOtherwiseScrollsTheColumn)
{
    if (!kvtest::ExpectsQt())
        GTEST_SKIP() << "the wheel reaches Qt widgets only";
    SettingsColumn column;
    for (const char* outlet : {"slider0", "popup0"}) {
        SCOPED_TRACE(outlet);
        QWidget* setting = column.Widget(outlet);
        ASSERT_NE(setting, nullptr);
        column.window->Widget()->findChild<QScrollArea*>("column")->verticalScrollBar()->setValue(0);
        // The sum lets one expression serve both kinds of control: the slider moves its value, the
        // pop-up its selected index, and a change in either shows.
        const double before = column.window->Outlet(outlet)->Value() + column.window->Outlet(outlet)->SelectedIndex();
        column.TurnWheelOver(setting);
        EXPECT_EQ(column.window->Outlet(outlet)->Value() + column.window->Outlet(outlet)->SelectedIndex(), before);
        EXPECT_GT(column.ColumnPosition(), 0) << "the column scrolled";
        EXPECT_FALSE(setting->hasFocus()) << "the wheel gives no focus";

        setting->setFocus();
        // Scrolled back after the focus is set, so that a position of 0 at the end proves the
        // setting kept the wheel to itself.
        column.window->Widget()->findChild<QScrollArea*>("column")->verticalScrollBar()->setValue(0);
        column.TurnWheelOver(setting);
        EXPECT_NE(column.window->Outlet(outlet)->Value() + column.window->Outlet(outlet)->SelectedIndex(), before)
            << "with the focus the setting takes the wheel";
        EXPECT_EQ(column.ColumnPosition(), 0);
    }
}

} // namespace
