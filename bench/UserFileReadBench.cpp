// How the time to read a user file grows with its size, for the shape that once made it grow
// with the square: text between every two of many elements.
#include "UserFileReadBench.h"

#include "model/UserFileReader.h"

#include <cstdio>

namespace
{
/** An application of about kilobytes KB made of "<b/>x" pairs. */
juce::String applicationOf (int kilobytes)
{
    const juce::String pair ("<b/>x");
    const int pairs = kilobytes * 1024 / pair.length();
    return "<Application><SvnRevision>927</SvnRevision>" + juce::String::repeatedString (pair, pairs) + "</Application>";
}
} // namespace

bool RunUserFileReadBench()
{
    const auto file = juce::File::createTempFile (".sapl");
    bool allRead = true;

    std::printf ("read:   an application of \"<b/>x\" pairs, by size\n");

    for (int kilobytes : { 100, 200, 400, 800, 1600 })
    {
        if (! file.replaceWithText (applicationOf (kilobytes)))
            return false;

        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto read = UserFileReader::Read (file);
        const auto ms = juce::Time::getMillisecondCounterHiRes() - start;
        allRead = allRead && read.status == UserFileReader::Status::read;

        std::printf ("        %5d KB: %s in %8.1f ms, %.3f ms per KB (aim: about the same for every size)\n",
                     kilobytes,
                     read.status == UserFileReader::Status::read ? "read" : "NOT READ",
                     ms,
                     ms / kilobytes);
    }

    file.deleteFile();
    return allRead;
}
