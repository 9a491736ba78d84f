#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

/** The strip of three tabs above the pages of the control panel: "GPI 1", "GPI 2" and "GPO".
    A click on a tab chooses the page shown. */
class ControlTabs : public juce::Component
{
public:
    enum Tab
    {
        gpi1Tab = 0,
        gpi2Tab = 1,
        gpoTab = 2,
        numTabs = 3
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The chosen tab changed; read it with getSelected(). */
        virtual void selectionChanged (ControlTabs*) = 0;
    };

    /** "GPI 1" chosen. */
    ControlTabs();

    /** A null listener, or one already registered, is not added again. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    int getSelected() const noexcept { return m_selected; }

    /** Chooses the tab under the point, as a click there does: listeners are told when the
        choice changes; a point outside every tab changes nothing. */
    void chooseAt (juce::Point<float> point);

    /** Chooses that tab, as a click on it does; one that does not exist changes nothing. */
    void select (int tab);

    using Tabs = std::array<juce::Rectangle<float>, numTabs>;

    /** Where the tabs lie in a strip of that size: the middle one centred, the others 20 to
        either side of it. */
    static Tabs tabsFor (int width, int height);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    juce::ListenerList<Listener> m_listeners;
    int m_selected = gpi1Tab;
    Tabs m_tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlTabs)
};
