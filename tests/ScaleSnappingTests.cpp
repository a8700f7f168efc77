#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ScaleSnapping, Smoke)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.snapToScale (61), 62);
}
