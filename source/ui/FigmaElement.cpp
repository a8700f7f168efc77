#include "FigmaElement.h"

FigmaElement::FigmaElement()
{
    setPaintingIsUnclipped (true);
}

FigmaElement::~FigmaElement() = default;
