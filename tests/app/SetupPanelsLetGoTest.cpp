// Whatever replaces or removes the content of the selected device lets the real setup panels
// built on it go first: they are asked whether they changed the document while their element
// is whole, never read it afterwards (the sanitizer stage, which fills freed memory, sees such
// a read), and new panels show the new content.

#include <gtest/gtest.h>

#include "app/MainContentComponent.h"
#include "device/DeviceCommand.h"
#include "device/TessoraCodec.h"
#include "model/SharedInfo.h"
#include "model/UserFileWriter.h"
#include "support/ConnectedAmplifier.h"
#include "support/PanelEdits.h"
#include "support/ScriptedDeviceDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedSaveDialog.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

#include <malloc.h>

using amplora::test::ConnectedAmplifier;
using amplora::test::SimulatedAmplifier;

namespace
{
const juce::String line ("Line"), vocal ("Vocal 100Hz CUT"); // the two input presets

juce::File folder() { return SharedInfo::GetApplicationDocFolder(); }

/** A user application of two KORVA M devices as the program saves them, all inputs "Line". */
juce::File writeApplication (const juce::String& fileName, const juce::String& title, int revision)
{
    const juce::SharedResourcePointer<BinaryXmlWrapper> templates;
    juce::XmlElement application ("Application");
    application.createNewChildElement ("Title")->addTextElement (title);
    application.createNewChildElement ("SvnRevision")->addTextElement (juce::String (revision));

    for (int number = 1; number <= 2; ++number)
    {
        auto* device = application.createNewChildElement ("Device");
        *device = *templates->GetDeviceTemplate (1);
        device->setAttribute ("name", title + " " + juce::String (number));
    }

    const auto file = folder().getChildFile (fileName);
    EXPECT_EQ (UserFileWriter::WriteDocument (application, file, UserFileWriter::Form::scrambled), UserFileWriter::Result::written);
    return file;
}

/** The main window on a connected "KORVA M" with its real panels and scripted dialogs,
    showing "Bravo", the second row, with its second card selected. "Alpha" is the row above
    it, "Charlie" the one below, an old file converted when it is loaded. */
class Window
{
public:
    Window()
    {
        writeApplication ("a.sapl", "Alpha", SharedInfo::ProgramSvnRev);
        writeApplication ("b.sapl", "Bravo", SharedInfo::ProgramSvnRev);
        writeApplication ("c.sapl", "Charlie", 500);
        content = std::make_unique<MainContentComponent> (boxes, saveDialog);
        content->setDeviceDialogs ({ &programmingDone, &wizard, {} });

        amplifier.PlugIn();

        for (int round = 0; round < 400 && link->GetComState() != BaseCom::ConnectedToAppl; ++round)
            pump (5);

        content->timerCallback(); // the connection's follow-up
        content->getListBox().selectRow (1);
        view().selectDevice (1, false);
    }

    ~Window() { amplifier.Unplug(); }

    static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    DiagramView& view() const { return *content->getDiagramView(); }
    DiagramDevice& card() const { return *view().getSelectedDevice(); }

    /** Program with the dialog answered "OK", synchronisation not ticked. */
    void program() { content->programSelectedDevice(); }

    /** Get Settings on the selected card, "Download settings?" answered OK. */
    void readBack()
    {
        boxes.answer ("OK");
        card().getSettings();
    }

    const amplora::test::ScopedTemporaryHome home;
    SimulatedAmplifier amplifier { ConnectedAmplifier::CatalogueProduct (4) };
    const BaseCom::ScopedServices services { amplifier, amplifier, ConnectedAmplifier::QuickTiming() };
    const juce::SharedResourcePointer<AmploraCom> link;
    amplora::test::ScriptedMessageBoxes boxes;
    amplora::test::ScriptedSaveDialog saveDialog;
    amplora::test::ScriptedProgrammingDone programmingDone;
    amplora::test::ScriptedWizard wizard;
    std::unique_ptr<MainContentComponent> content;
};

/** Freed memory is filled while it lives, as the sanitizer stage fills it, so that a read of
    a freed element crashes in the normal build too (the sanitizer's allocator ignores it). */
struct ScopedFreedMemoryFill
{
    ScopedFreedMemoryFill() { mallopt (M_PERTURB, 0xbe); }
    ~ScopedFreedMemoryFill() { mallopt (M_PERTURB, 0); }
};

juce::MemoryBlock emptyPresetWords()
{
    const juce::XmlElement empty ("TESSORA");
    juce::MemoryOutputStream words;
    TessoraXmlToSyx (&empty).WriteRaw (&words);
    return words.getMemoryBlock();
}
} // namespace

TEST (SetupPanelsLetGo, EveryPathThatReplacesOrRemovesTheShownDeviceBuildsThePanelsAnew)
{
    AMPLORA_SKIP_WITHOUT_DISPLAY();

    struct Path
    {
        const char* name;
        std::function<void (Window&)> take; ///< after IN1 of Bravo's second card was set to vocal
        juce::String card; ///< the name of the card then selected
        juce::String shown; ///< what its IN1 then shows
        bool unsaved;
    };

    const Path paths[] = {
        { "readback of the amplifier's settings and preset",
          [] (Window& w)
          {
              w.program(); // the amplifier holds vocal
              amplora::test::editInputPreset (*w.content);
              w.readBack();
          },
          "Bravo 2",
          vocal,
          true },
        { "readback of an empty preset: the card's template",
          [] (Window& w)
          {
              w.program();
              w.amplifier.SetStoredData (DeviceCommand::TessoraData, emptyPresetWords());
              w.readBack();
          },
          "KORVA M",
          line,
          true },
        { "the card deleted",
          [] (Window& w)
          {
              w.boxes.answer ("OK");
              w.view().deleteSelectedDevice();
          },
          "Bravo 1",
          line,
          true },
        { "the application deleted, its edits not saved",
          [] (Window& w)
          {
              w.boxes.answer ("Yes").answer ("No");
              w.content->deleteKeyPressed (1);
          },
          "Alpha 1",
          line,
          false },
        { "an old application converted as it is loaded",
          [] (Window& w)
          {
              w.boxes.answer ("No");
              w.content->getListBox().selectRow (2);
          },
          "Charlie 1",
          line,
          false },
        { "the application saved and shown again",
          [] (Window& w)
          {
              w.saveDialog.saveTo (folder().getChildFile ("Bravo again.sapl"));
              w.content->saveCurrentApplication();
          },
          "Bravo 2",
          vocal,
          false },
    };

    const ScopedFreedMemoryFill fill;

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        Window w;
        ASSERT_EQ (w.card().getNameLabel()->getText(), "Bravo 2");
        ASSERT_EQ (amplora::test::editInputPreset (*w.content), vocal);

        path.take (w);
        Window::pump (20); // what the new panels replay runs

        EXPECT_TRUE (w.boxes.answers.empty());
        EXPECT_EQ (w.card().getNameLabel()->getText(), path.card);
        ASSERT_EQ (w.content->getPanels().size(), 4);
        EXPECT_EQ (amplora::test::shownInputPreset (*w.content), path.shown);
        EXPECT_EQ (amplora::test::recordedInputPreset (*w.card().getXml()), path.shown) << "the panels are built on the selected card's element";
        EXPECT_EQ (w.content->hasUnsavedChanges(), path.unsaved);
    }
}
