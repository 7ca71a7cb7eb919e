// UKestruneNavArea: the project's navigation area class (named in the engine configuration for the
// links the navigation mesh generates down ledges); it has no behaviour of its own.
#pragma once

#include "Engine/AI/Navigation/NavAreaBase.h"

class UKestruneNavArea : public UNavAreaBase
{
	KCLASS(UKestruneNavArea, UNavAreaBase)

public:
	UKestruneNavArea() = default;
};
