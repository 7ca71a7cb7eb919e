// Grid tile parts that a test links both ways hold each other strongly, as the world grid task links
// them; the navigation code breaks those links when it lets parts go, a test has to do the same or
// the parts outlive it (leak reports under the address sanitizer). A part handed to UnlinkAtTestEnd
// has its connections cleared when the running test ends, whatever it returned early with.
#pragma once

#include "Core/Templates/SharedPointer.h"

struct FKestruneGridTilePart;

namespace NavigationTest
{
	// Returns Part, which is unlinked (FKestruneGridTilePart::ClearConnections) when the test ends.
	const TSharedPtr<FKestruneGridTilePart>& UnlinkAtTestEnd(const TSharedPtr<FKestruneGridTilePart>& Part);
}
