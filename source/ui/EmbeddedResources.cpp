#include "EmbeddedResources.h"

#include <UIBinaryData.h>

#include <cstring>

namespace EmbeddedResources
{
const char* getResourceByFileName (const juce::String& originalFileName, int& dataSizeInBytes)
{
    // Exact, byte-wise comparison: the layout names each picture as its file is called, and
    // a lookup that ignored letter case would hide a misspelt name in the layout.
    const auto* requested = originalFileName.toRawUTF8();

    for (int i = 0; i < UIBinaryData::namedResourceListSize; ++i)
        if (std::strcmp (UIBinaryData::originalFilenames[i], requested) == 0)
            return UIBinaryData::getNamedResource (UIBinaryData::namedResourceList[i], dataSizeInBytes);

    dataSizeInBytes = 0;
    return nullptr;
}
} // namespace EmbeddedResources
