#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where everything of the main window sits at one size: the list on the left quarter, the
    diagram beside it, the tab selector and the shown setup panel to its right, and the bottom
    bar with its buttons, status and version texts. Worked out here so that it can be checked
    without a window; the window lays its children out from it and paints from it. */
struct MainLayout
{
    static constexpr int margin = 15;
    static constexpr int buttonWidth = 120;
    static constexpr int buttonHeight = 30;
    static constexpr int barHeight = buttonHeight + 2 * margin;
    static constexpr int statusWidth = 240;
    static constexpr int tabSelectorWidth = 340;
    static constexpr int tabSelectorHeight = 155;
    static constexpr int panelWidth = 340;
    static constexpr int logoInset = 14;

    static constexpr int minimumWidth = 1024;
    static constexpr int minimumHeight = 600;
    static constexpr int maximumWidth = 1920;
    static constexpr int maximumHeight = 1080;

    /** The layout of a window of this size whose diagram is diagramWidth wide (0 without one);
        the version texts share the bottom line when the new-version link is shown. */
    static MainLayout compute (int width, int height, int diagramWidth, int scrollBarThickness, bool newVersionLinkShown);

    juce::Rectangle<int> bottomBar, logo;
    juce::Rectangle<int> list, viewport, tabSelector, panel;
    juce::Rectangle<int> saveButton, programButton, statusLabel;
    juce::Rectangle<int> versionLabel, newVersionLink; ///< the link before it is shrunk to its text
};
