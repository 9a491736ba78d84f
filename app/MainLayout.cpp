/*
 * Turns the window size into one rectangle per part: the list on the left quarter, the diagram
 * viewport beside it, then the tab selector and panel, over a bottom bar holding Save, Program,
 * the status text and the version line.
 */
#include "app/MainLayout.h"

MainLayout MainLayout::compute (int width, int height, int diagramWidth, int scrollBarThickness, bool newVersionLinkShown)
{
    MainLayout layout;
    const int barTop = height - barHeight;
    const int buttonTop = height - margin - buttonHeight;

    layout.bottomBar = { 0, barTop, width, barHeight };
    layout.logo = layout.bottomBar.reduced (0, logoInset);

    layout.list = { 0, 0, width / 4, barTop };
    // Each column starts one pixel past the last: at width 1200 the list spans 0 to 300 and the
    // viewport starts at 301.
    layout.viewport = { layout.list.getRight() + 1, 0, diagramWidth + scrollBarThickness, barTop };
    layout.tabSelector = { layout.viewport.getRight() + 1, 0, tabSelectorWidth, tabSelectorHeight };
    layout.panel = { layout.tabSelector.getX(), tabSelectorHeight + 1, panelWidth, height - barHeight - tabSelectorHeight - 1 };

    layout.saveButton = { margin, buttonTop, buttonWidth, buttonHeight };
    layout.programButton = { width - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight };
    layout.statusLabel = { layout.programButton.getX() - margin - statusWidth, buttonTop, statusWidth, buttonHeight };

    // With the link shown, the version label keeps only the left half and the link starts at the
    // middle.
    if (newVersionLinkShown)
    {
        layout.versionLabel = { 0, height - 16, width / 2, 10 };
        layout.newVersionLink = { width / 2, height - 18, width, 14 };
    }
    else
    {
        layout.versionLabel = { 0, height - 16, width, 14 };
    }

    return layout;
}
