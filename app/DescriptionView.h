#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The translucent overlay over the device diagram that shows the application's title,
    author and description, as they were when it was built or last read. Its height follows the
    description wrapped at the width it is given. */
class DescriptionView : public juce::Component
{
public:
    explicit DescriptionView (const juce::XmlElement& application);

    /** Takes the application's texts again, as they are now: true when they changed. The
        height follows at the next fitToWidth. */
    bool readFrom (const juce::XmlElement& application);

    /** Wraps the description for that width and takes the height it needs. */
    void fitToWidth (int width);

    const juce::String& getTitle() const noexcept { return m_Title; }
    const juce::String& getAuthor() const noexcept { return m_Author; }
    const juce::String& getDescription() const noexcept { return m_Description; }
    juce::Rectangle<int> getDescriptionArea() const noexcept { return m_DescriptionArea; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

private:
    juce::String m_Title, m_Author, m_Description;
    juce::Rectangle<int> m_TitleArea { 10, 10, 380, 18 };
    juce::Rectangle<int> m_AuthorArea { 10, 33, 380, 18 };
    juce::Rectangle<int> m_DescriptionArea { 10, 56, 380, 200 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DescriptionView)
};
