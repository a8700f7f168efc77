/*
 * Reports the integer parameter as discrete, so hosts treat it as stepped.
 */
#include "SteppedIntParameter.h"

bool SteppedIntParameter::isDiscrete() const
{
    return true;
}
